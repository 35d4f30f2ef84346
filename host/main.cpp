// TovraVPN: the desktop host. Makes the window and the QML engine, registers the plug-ins, loads
// the application library data/app.so beside this program and runs the event loop until the
// window is gone.

#include "platform/plugin_registry.hpp"
#include "platform/system_plugins.hpp"
#include "platform/window_manager.hpp"
#include "shell/host_context.hpp"
#include "single_instance.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

using tovra::app::EntryPoint;
using tovra::app::HostContext;
using tovra::app::PluginRegistry;

QElapsedTimer g_clock;
bool g_trace = false;

// Start-up timings on standard error when TOVRA_HOST_TRACE=1 (for the start-up benchmark).
void trace(const char* what) {
    if (g_trace)
        std::fprintf(stderr, "[host] %s %.1f ms\n", what, static_cast<double>(g_clock.nsecsElapsed()) / 1e6);
}

// In trace mode the host also takes a few words on standard input, so that a benchmark can drive
// it: "hide" hides the window as its close button does, "frames" prints the frames drawn so far,
// "identity" prints what the desktop is told of the program (its desktop entry and icon sizes).
void listenForTraceCommands(QQuickWindow* window, PluginRegistry& plugins) {
    auto frames = std::make_shared<quint64>(0);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; });
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, &plugins, frames, notifier] {
        char buffer[64] = {};
        const auto n = ::read(0, buffer, sizeof buffer - 1);
        if (n <= 0) {
            notifier->setEnabled(false);
            return;
        }
        const QByteArray words(buffer, n);
        if (words.contains("hide")) {
            if (auto* w = plugins.get<tovra::app::WindowManager>(PluginRegistry::kWindow))
                w->hide();
            else
                window->hide();
            trace("window hidden");
        }
        if (words.contains("frames"))
            std::fprintf(stderr, "[host] frames drawn %llu\n", static_cast<unsigned long long>(*frames));
        if (words.contains("identity")) {
            QStringList sizes;
            for (const QSize& size : window->icon().availableSizes()) sizes << QString::number(size.width());
            std::fprintf(stderr, "[host] identity desktop=%s icon=%s\n",
                         qUtf8Printable(QGuiApplication::desktopFileName()),
                         qUtf8Printable(sizes.join(u',')));
        }
    });
}

int fail(const QString& line) {
    std::fprintf(stderr, "TovraVPN: %s\n", qUtf8Printable(line));
    return 1;
}

// The arguments after the program's path, as UTF-8.
QList<QByteArray> entryArguments() {
    QList<QByteArray> out;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) out << args[i].toUtf8();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    g_clock.start();
    g_trace = qEnvironmentVariable("TOVRA_HOST_TRACE") == QLatin1String("1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TovraVPN"));
    QApplication::setOrganizationName(QStringLiteral("TovraVPN"));
    // The desktop entry's name: desktops find the program's icon and name through it (Wayland's
    // app id, the X11 window class's match).
    QGuiApplication::setDesktopFileName(QStringLiteral("tovravpn"));
    // Closing the window only hides it; the program ends when the window is destroyed.
    QApplication::setQuitOnLastWindowClosed(false);

    QString guardOff;
    SingleInstance instance(SingleInstance::defaultSocketPath(&guardOff));
    if (instance.path().isEmpty())
        std::fprintf(stderr, "TovraVPN: not checking for another running TovraVPN: %s\n",
                     qUtf8Printable(guardOff));
    if (instance.activateRunning()) return 0;

    const QString libraryPath = QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so");
    QLibrary library(libraryPath);
    if (!library.load())
        return fail(QStringLiteral("cannot load %1: %2").arg(libraryPath, library.errorString()));
    auto entry = reinterpret_cast<EntryPoint>(library.resolve(tovra::app::kEntryPointName));
    if (!entry)
        return fail(QStringLiteral("%1 has no entry point %2")
                        .arg(libraryPath, QLatin1String(tovra::app::kEntryPointName)));
    trace("library loaded");

    QQmlEngine engine;
    auto* window = new QQuickWindow;
    window->setTitle(QStringLiteral("TovraVPN"));
    window->setGeometry(10, 10, 1280, 720);  // logical pixels; Qt scales them by the screen's DPI

    PluginRegistry plugins;
    tovra::app::registerSystemPlugins(plugins, *window);

    // Shown when the first frame is drawn, unless the application has shown it already.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, firstFrame] {
        QObject::disconnect(*firstFrame);
        trace("first frame");
        if (!window->isVisible()) window->show();
    });

    QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
        if (visible) trace("window shown");
    });

    HostContext host{&plugins, &engine, window, entryArguments()};
    trace("engine ready");
    if (entry(&host) != 0) {
        delete window;
        return fail(QStringLiteral("the application's view could not be created"));
    }
    trace("view started");
    // The application shows the window itself; a window it could not set up is shown here.
    if (!window->isVisible()) window->show();

    instance.listen(
        [&plugins] {
            trace("activated by another launch");
            if (auto* w = plugins.get<tovra::app::WindowManager>(PluginRegistry::kWindow)) {
                try {
                    w->show();
                    w->focus();
                } catch (...) {
                }
            }
        },
        [] { trace("refused a launch of another user"); });

    if (g_trace) listenForTraceCommands(window, plugins);

    QObject::connect(window, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
