#pragma once

#include "theme/app_colors.hpp"
#include "tunnel/connection_controller.hpp"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QString>

namespace tovra::app {

// What the home screen shows for one connection state: the status card's title and marker, the
// main button's label, ring and centre, and the status line below the button.
struct HomeStateRow {
    Q_GADGET
    QML_VALUE_TYPE(homeStateRow)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor titleColor MEMBER titleColor CONSTANT)
    Q_PROPERTY(QColor markerColor MEMBER markerColor CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor labelColor MEMBER labelColor CONSTANT)
    Q_PROPERTY(QColor ringColor MEMBER ringColor CONSTANT)
    Q_PROPERTY(QString centreIcon MEMBER centreIcon CONSTANT)
    Q_PROPERTY(bool showsCrest MEMBER showsCrest CONSTANT)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(QColor statusColor MEMBER statusColor CONSTANT)
    Q_PROPERTY(QString statusIcon MEMBER statusIcon CONSTANT)
    Q_PROPERTY(bool statusStrong MEMBER statusStrong CONSTANT)
    Q_PROPERTY(bool pulsing MEMBER pulsing CONSTANT)
    Q_PROPERTY(bool connected MEMBER connected CONSTANT)

public:
    QString title;       // the status card's title
    QColor titleColor;   // violet while connected, else the primary text colour
    QColor markerColor;  // the 8 × 8 status marker
    QColor cardBorder;   // the status card's border
    QString label;       // the action label under the button
    QColor labelColor;
    QColor ringColor;    // the diamonds, the glow and the centre icon
    QString centreIcon;  // Material Symbols name; empty when the crest stands in the centre
    bool showsCrest = false;
    QString statusText;  // the status line's first row
    QColor statusColor;
    QString statusIcon;         // shown before the status text; empty for none
    bool statusStrong = false;  // semi-bold (the lines with an icon) rather than medium
    bool pulsing = false;       // the button's pulse runs
    bool connected = false;     // the server row, the traffic tiles; the announcement stays hidden

    friend bool operator==(const HomeStateRow&, const HomeStateRow&) = default;
};

// The fixed colours with a meaning on the home screen.
inline constexpr QRgb kHomeViolet = 0xFF8B5CF6;  // connected, active
inline constexpr QRgb kHomeOrange = 0xFFF5A524;  // connecting, reconnecting, warning
inline constexpr QRgb kHomeRed = 0xFFF0616D;     // error

// The row of `state` with its texts in the language of the translators installed now and the
// palette's colours.
HomeStateRow homeStateRow(ConnectionController::VpnState state, const AppColors& colors);

// The language the announcement is asked for: the settings' language code, "tr" when it is blank.
QString announcementLocale(const QString& settingsLanguage);

}  // namespace tovra::app
