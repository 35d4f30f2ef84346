#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QJSEngine;
class QQmlEngine;
class QTranslator;

namespace tovra::app {

class SettingsController;

// The language the views speak. Follows the language setting and the system's UI languages;
// on every change it swaps the application's translators (the app's own texts and Qt's own
// catalogues for standard controls), sets the default locale and the engine's UI language, and
// retranslates the engine, so every qsTr text switches at once without a restart.
class UiLanguage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    // The languages the views offer, each {code, name, badge}, in the order of each place.
    Q_PROPERTY(QVariantList menuLanguages READ menuLanguages CONSTANT)
    Q_PROPERTY(QVariantList selectorLanguages READ selectorLanguages CONSTANT)

public:
    using SystemLanguages = std::function<QStringList()>;

    // engine: the engine to retranslate (may be null). settings: the language setting (none:
    // the system decides). systemLanguages: the system's UI languages, asked on every change.
    UiLanguage(QQmlEngine* engine, SettingsController* settings,
               SystemLanguages systemLanguages = &UiLanguage::systemUiLanguages, QObject* parent = nullptr);
    ~UiLanguage() override;  // takes its translators out of the application

    // The singleton of a QML engine, following the application context's settings.
    static UiLanguage* create(QQmlEngine* engine, QJSEngine* js);
    static QStringList systemUiLanguages();

    // "tr", "ru" or "en".
    QString code() const { return m_code; }
    static QVariantList menuLanguages();
    static QVariantList selectorLanguages();

signals:
    void codeChanged();

private:
    void update();
    void apply(const QString& code);
    void installTranslator(const QString& fileName, const QString& directory);
    void removeTranslators();

    QPointer<QQmlEngine> m_engine;
    QPointer<SettingsController> m_settings;
    SystemLanguages m_systemLanguages;
    QString m_code;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

}  // namespace tovra::app
