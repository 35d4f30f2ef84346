#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

// One program per user session: the first launch listens on a per-user local socket; a later
// launch finds it, asks it to show its window and ends.
class SingleInstance : public QObject {
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);

    // True when another instance answered and was asked to show itself; this one should end.
    bool activateRunning();
    // Starts listening; every later launch calls onActivate. False when the socket is unusable
    // (the program then runs on without the guard).
    bool listen(std::function<void()> onActivate);

    // $XDG_RUNTIME_DIR/tovravpn.sock, else a name carrying the user id in the temporary folder.
    static QString defaultSocketPath();

private:
    QString m_path;
    QLocalServer m_server;
    std::function<void()> m_onActivate;
};
