#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

// One program per user session: the first launch listens on a per-user local socket; a later
// launch finds it, asks it to show its window and ends. Both ends deal only with the same user:
// the socket lives in a folder no one else can reach, a launch obeys no listener of another user,
// and the listener answers no client of another user.
class SingleInstance : public QObject {
public:
    // `socketPath` is usually defaultSocketPath(); an empty one turns the guard off: nothing is
    // asked and nothing listens.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

    // True when another instance of this user answered and was asked to show itself; this one
    // should end.
    bool activateRunning();
    // Starts listening; every later launch of this user calls onActivate, every connection of
    // another user is closed unanswered and calls onRefused. False when the socket is unusable
    // (the program then runs on without the guard).
    bool listen(std::function<void()> onActivate, std::function<void()> onRefused = {});

    // $XDG_RUNTIME_DIR/tovravpn.sock when that folder is this user's own (owned by us, no access
    // for others, not a link); else tovravpn.sock in <temporary folder>/tovravpn-<uid>, made
    // with mode 0700 and checked the same way. Empty when neither can be trusted, with the reason
    // in *why.
    static QString defaultSocketPath(QString* why = nullptr);

    const QString& path() const { return m_path; }

private:
    QString m_path;
    QLocalServer m_server;
    std::function<void()> m_onActivate;
    std::function<void()> m_onRefused;
};
