#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>

namespace tovra::app {

class AuthController;
class ConnectionController;

// What the account screen shows, read from the signed-in user and the last subscription load;
// `changed` follows either controller's notification. Empty texts mean "show the screen's own
// word" ("User", "Free Plan", "—"). Also runs the pull-to-refresh reload.
class AccountSummary : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY changed)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY changed)
    Q_PROPERTY(QString planTitle READ planTitle NOTIFY changed)
    Q_PROPERTY(bool planActive READ planActive NOTIFY changed)
    Q_PROPERTY(QString endDate READ endDate NOTIFY changed)
    Q_PROPERTY(bool unlimited READ unlimited NOTIFY changed)
    Q_PROPERTY(double ratio READ ratio NOTIFY changed)
    Q_PROPERTY(bool high READ high NOTIFY changed)
    Q_PROPERTY(QString usage READ usage NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    // Null controllers: the application context's.
    explicit AccountSummary(QObject* parent = nullptr);
    AccountSummary(AuthController* auth, ConnectionController* connection, QObject* parent = nullptr);

    // Made by the views: takes the controllers of the engine that made it, unless given.
    void classBegin() override;
    void componentComplete() override {}

    bool hasUser() const;
    QString name() const;
    QString email() const;
    QString initials() const;
    QUrl avatarSource() const;  // empty unless the avatar address is http or https
    bool hasAvatar() const { return !avatarSource().isEmpty(); }
    QString planTitle() const;
    bool planActive() const;
    QString endDate() const;
    bool unlimited() const;
    double ratio() const;
    bool high() const;
    QString usage() const;  // "used / total", empty when unlimited
    bool refreshing() const { return m_refreshing; }

    // Reloads the subscription; `refreshing` holds until the load ended, well or not. A second
    // call while one runs does nothing.
    Q_INVOKABLE void refresh();

    // The style of "Active": capitals by the plain Unicode mapping.
    Q_INVOKABLE static QString capitals(const QString& text);

signals:
    void changed();
    void refreshingChanged();

private:
    void watch(AuthController* auth, ConnectionController* connection);

    AuthController* m_auth = nullptr;
    ConnectionController* m_connection = nullptr;
    bool m_refreshing = false;
};

}  // namespace tovra::app
