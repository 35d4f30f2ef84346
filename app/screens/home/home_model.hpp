#pragma once

#include "screens/home/home_state_row.hpp"
#include "theme/app_colors.hpp"
#include "tunnel/connection_controller.hpp"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>

namespace tovra::app {

// What the home screen shows, read from the connection controller and ready to bind: the state's
// row of texts and colours in the current language and the view's palette, the error code and
// its text, the selected
// server, the traffic, the elapsed time and the announcement. Holds no state of its own; each
// property notifies when the controller's field behind it changes. After the first frame of the
// window it is shown in, it starts loading the server list and the announcement, once per
// instance, without waiting for either.
class HomeModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The controller shown; the application's when none is given before the view is complete.
    Q_PROPERTY(tovra::app::ConnectionController* connection READ connection WRITE setConnection NOTIFY
                   connectionChanged)
    Q_PROPERTY(tovra::app::AppColors colors READ colors WRITE setColors NOTIFY colorsChanged)

    Q_PROPERTY(tovra::app::HomeStateRow row READ row NOTIFY rowChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY errorCodeChanged)
    // The error code's text (connectionErrorText); follows the language.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorCodeChanged)
    // The server card's title and the connected status line: the display name of the server the
    // next connection uses (the one in use while a tunnel is active), or "Automatic Server" when
    // nothing is selected and no test has found a fastest server.
    Q_PROPERTY(QString serverTitle READ serverTitle NOTIFY serverChanged)
    // The status card's server name: the catalogue's serverLabel.
    Q_PROPERTY(QString serverLabel READ serverLabel NOTIFY serverChanged)
    // Two capital letters, empty when the name gives no country or no server is selected.
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY serverChanged)
    // The rule that picks the next connection's server, for the card to say which it follows.
    Q_PROPERTY(NextRule nextRule READ nextRule NOTIFY serverChanged)
    Q_PROPERTY(double sentBytes READ sentBytes NOTIFY trafficChanged)
    Q_PROPERTY(double receivedBytes READ receivedBytes NOTIFY trafficChanged)
    // Numbers for the views (exact up to 2^53). Read afresh from the clock whenever the controller
    // notifies anything.
    Q_PROPERTY(bool hasConnectedSince READ hasConnectedSince NOTIFY refreshed)
    Q_PROPERTY(double elapsedSeconds READ elapsedSeconds NOTIFY refreshed)

    // The announcement card is shown while not connected and an announcement is held.
    Q_PROPERTY(bool announcementShown READ announcementShown NOTIFY announcementChanged)
    Q_PROPERTY(QString announcementTitle READ announcementTitle NOTIFY announcementChanged)
    Q_PROPERTY(QString announcementBody READ announcementBody NOTIFY announcementChanged)
    // Addresses as the backend sent them; the view applies the http/https rule (Links).
    Q_PROPERTY(QString announcementImage READ announcementImage NOTIFY announcementChanged)
    Q_PROPERTY(QString announcementLink READ announcementLink NOTIFY announcementChanged)
    Q_PROPERTY(QColor announcementAccent READ announcementAccent NOTIFY announcementChanged)

public:
    enum NextRule {
        Chosen = static_cast<int>(ServerRule::Chosen),    // the user's pick
        Fastest = static_cast<int>(ServerRule::Fastest),  // the lowest time of a recent test
        First = static_cast<int>(ServerRule::First),      // the automatic selection, untested
    };
    Q_ENUM(NextRule)

    explicit HomeModel(QQuickItem* parent = nullptr);

    ConnectionController* connection() const { return m_connection; }
    void setConnection(ConnectionController* connection);
    AppColors colors() const { return m_colors; }
    void setColors(const AppColors& colors);

    HomeStateRow row() const;
    QString errorCode() const;
    QString errorText() const;
    QString serverTitle() const;
    QString serverLabel() const;
    QString countryCode() const;
    NextRule nextRule() const { return static_cast<NextRule>(m_shown.rule); }
    double sentBytes() const;
    double receivedBytes() const;
    bool hasConnectedSince() const;
    double elapsedSeconds() const;
    bool announcementShown() const;
    QString announcementTitle() const;
    QString announcementBody() const;
    QString announcementImage() const;
    QString announcementLink() const;
    QColor announcementAccent() const;

    // The main button: disconnect while a tunnel is active, connect otherwise. Not awaited.
    Q_INVOKABLE void toggle();

signals:
    void connectionChanged();
    void colorsChanged();
    void rowChanged();
    void errorCodeChanged();
    void serverChanged();
    void trafficChanged();
    void refreshed();
    void announcementChanged();

protected:
    void componentComplete() override;

private:
    void watchWindow(QQuickWindow* window);
    void onFirstFrame();
    void emitAll();
    // Takes the server the card shows; tells the views when it or its rule changed.
    void takeServer();

    QPointer<ConnectionController> m_connection;
    QMetaObject::Connection m_frame;
    AppColors m_colors;
    ServerChoice m_shown;  // null server: the automatic label
    bool m_loadsStarted = false;
};

}  // namespace tovra::app
