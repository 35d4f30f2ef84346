#pragma once

#include <QByteArray>
#include <QList>

class QQmlEngine;
class QQuickWindow;

namespace tovra::app {

class PluginRegistry;

// What the host hands the application library: its plug-ins, the QML engine, the main window
// (created hidden) and the program's arguments after the first, as UTF-8.
struct HostContext {
    PluginRegistry* plugins = nullptr;
    QQmlEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    QList<QByteArray> arguments;
};

// The library's entry point, exported unmangled as kEntryPointName. Returns 0 once the root view
// stands in the window; otherwise non-zero, and the reason is on standard error.
using EntryPoint = int (*)(HostContext* host);
inline constexpr char kEntryPointName[] = "tovraAppMain";

}  // namespace tovra::app
