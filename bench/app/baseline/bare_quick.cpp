// The baseline of the start-up benchmark: the least a Qt Quick program does to show a window with
// one rectangle, timed the way the host times itself.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

#include <unistd.h>

// Shows a window holding one rectangle and prints on standard error the time from the start of
// main to the first swapped frame. While the event loop runs, standard input takes two words:
// "hide" hides the window and "frames" prints the number of frames swapped so far. The frame
// handler and the input handler share that counter.
int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(460, 860);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { anchors.fill: parent; color: \"#0A0D14\" }", QUrl());
    auto* item = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
    if (!item) return 1;
    item->setParentItem(window.contentItem());
    component.completeCreate();
    auto frames = std::make_shared<quint64>(0);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&clock, frames] {
        if (++*frames == 1)
            std::fprintf(stderr, "[host] first frame %.1f ms\n",
                         static_cast<double>(clock.nsecsElapsed()) / 1e6);
    });
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &window, [&] {
        char buffer[64] = {};
        // Reads at most 63 bytes, so the zeroed buffer stays terminated. End of input or an error
        // turns the notifier off, since a closed input stays readable and would wake the loop
        // again and again.
        if (::read(0, buffer, sizeof buffer - 1) <= 0) {
            notifier.setEnabled(false);
            return;
        }
        const QByteArray words(buffer);
        if (words.contains("hide")) window.hide();
        if (words.contains("frames"))
            std::fprintf(stderr, "[host] frames drawn %llu\n", static_cast<unsigned long long>(*frames));
    });
    window.show();
    return QGuiApplication::exec();
}
