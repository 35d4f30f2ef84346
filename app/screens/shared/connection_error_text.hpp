#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringView>

namespace tovra::app {

// The user's text for a connection error code of the connection controller, in "tr", "ru" or
// English (any other language code). Whole codes ("no_server", ...) and prefixes ("http_",
// "network_error", "parse_error") are matched in that order; anything else reads "VPN error".
QString connectionErrorText(QStringView code, QStringView language);

// connectionErrorText for the views.
class ConnectionErrors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString text(const QString& code, const QString& language) const {
        return connectionErrorText(code, language);
    }
};

}  // namespace tovra::app
