#pragma once

// The application object of a view test: a QApplication (the tray menu needs widgets) on the
// offscreen platform unless the environment names another, with reduced motion unless asked
// otherwise. Call before anything else makes a QCoreApplication.

#include <QApplication>
#include <QByteArray>

namespace tovra::test {

inline QApplication& quickApp() {
    static int argc = 1;
    static char name[] = "tovra-view-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

}  // namespace tovra::test
