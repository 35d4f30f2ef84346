#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

class QJSEngine;
class QQmlEngine;

namespace tovra::app {

class UrlOpener;

// Addresses for the views: opening in the system's browser through the host's URL opener, the
// http/https rule for addresses from the backend, and the vendor website's root.
class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The website root from the build (or TOVRA_WEBSITE_URL), ending in "/"; empty when the
    // configured value is not acceptable.
    Q_PROPERTY(QString websiteRoot READ websiteRoot CONSTANT)

public:
    // opener: the host's URL opener; null means none (nothing opens). Not default-constructible,
    // so that QML makes the engine's links through create().
    explicit Links(UrlOpener* opener, QObject* parent = nullptr);

    // The singleton of a QML engine, with the URL opener of the engine's application.
    static Links* create(QQmlEngine* engine, QJSEngine* js);

    QString websiteRoot() const;

    // Opens an address built by the application (e.g. the password-reset page). True when the
    // system took it; false when it refused, failed or there is no opener.
    Q_INVOKABLE bool open(const QString& address) const;
    // Opens an address that came from the backend, only when it is http or https; false for any
    // other address, as for a refusal.
    Q_INVOKABLE bool openWeb(const QString& address) const;
    // The address as an image source when it is http or https; an empty URL otherwise.
    Q_INVOKABLE QUrl imageSource(const QString& address) const;
    // Whether the address is http or https with a host.
    Q_INVOKABLE bool isWebAddress(const QString& address) const;

private:
    UrlOpener* opener() const;

    UrlOpener* m_opener;
};

}  // namespace tovra::app
