#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tovra::app {

class AuthController;

// The address to open for a web session: the backend's one-time link when it is http or https,
// else the website root.
QString webSessionTarget(const std::optional<QString>& sessionUrl, const QString& websiteRoot);

// Opens a page of the vendor website through a one-time link (`webSessionUrl`), or the site's
// root when the backend gave none (or one that is not http or https). `failed` carries the message
// given at the start (so it is in the language of the moment of the click) when the system could
// not open the page. A result that arrives after this object is gone is dropped.
class WebSession : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // Null: the application context's controller.
    explicit WebSession(QObject* parent = nullptr);
    WebSession(AuthController* auth, QObject* parent = nullptr);

    // target: "subscription" or "account".
    Q_INVOKABLE void open(const QString& target, const QString& failureMessage);

signals:
    void failed(const QString& message);

private:
    AuthController* m_auth;
};

}  // namespace tovra::app
