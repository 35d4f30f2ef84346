#include "l10n/ui_language.hpp"

#include "base/debug_log.hpp"
#include "base/engine_objects.hpp"
#include "l10n/app_language.hpp"
#include "settings/settings_controller.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QTimer>
#include <QTranslator>

namespace tovra::app {
namespace {

// The compiled translations of the app's own texts, in the library's resources.
constexpr char kAppTranslations[] = ":/i18n";
// Qt's own catalogues for the standard texts of its controls and dialogs.
constexpr const char* kQtCatalogues[] = {"qtbase", "qtdeclarative"};

}  // namespace

UiLanguage::UiLanguage(QQmlEngine* engine, SettingsController* settings, SystemLanguages systemLanguages,
                       QObject* parent)
    : QObject(parent), m_engine(engine), m_settings(settings), m_systemLanguages(std::move(systemLanguages)) {
    if (m_settings) {
        connect(m_settings, &SettingsController::languageChanged, this, &UiLanguage::update);
        connect(m_settings, &SettingsController::changed, this, &UiLanguage::update);
    }
    update();
    // Texts evaluated before this object existed (it is made on first use, possibly while a view
    // is being built) are brought into the language once the current work is done.
    QTimer::singleShot(0, this, [this] {
        if (m_engine) m_engine->retranslate();
    });
}

UiLanguage::~UiLanguage() {
    removeTranslators();
}

QVariantList UiLanguage::menuLanguages() {
    return tovra::app::menuLanguages();
}

QVariantList UiLanguage::selectorLanguages() {
    return tovra::app::selectorLanguages();
}

UiLanguage* UiLanguage::create(QQmlEngine* engine, QJSEngine*) {
    if (auto* given = providedBy<UiLanguage>(engine)) {
        QJSEngine::setObjectOwnership(given, QJSEngine::CppOwnership);
        return given;
    }
    return new UiLanguage(engine, nullptr);
}

QStringList UiLanguage::systemUiLanguages() {
    return QLocale::system().uiLanguages();
}

void UiLanguage::update() {
    const bool chosen = m_settings && m_settings->languageExplicit();
    const QString language = m_settings ? m_settings->language() : QString();
    const QString next =
        resolveUiLanguage(chosen, language, m_systemLanguages ? m_systemLanguages() : QStringList());
    if (next == m_code) return;
    const bool first = m_code.isEmpty();
    apply(next);
    emit codeChanged();
    if (!first && m_engine) m_engine->retranslate();
}

void UiLanguage::apply(const QString& code) {
    // The new translators go in before the old ones come out (the last installed is asked first),
    // so a switch between two translations never passes through English: every LanguageChange
    // that Qt sends on the way already finds the new texts.
    std::vector<std::unique_ptr<QTranslator>> previous = std::move(m_translators);
    m_translators.clear();
    // English is the source language: no translator, and Qt's own texts are English already.
    if (code != QLatin1String("en")) {
        installTranslator(QStringLiteral("tovra_") + code, QString::fromLatin1(kAppTranslations));
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char* catalogue : kQtCatalogues)
            installTranslator(QString::fromLatin1(catalogue) + QLatin1Char('_') + code, qtFolder);
    }
    for (const auto& translator : previous) QCoreApplication::removeTranslator(translator.get());
    QLocale::setDefault(QLocale(code));
    if (m_engine) m_engine->setUiLanguage(code);
    m_code = code;
}

void UiLanguage::installTranslator(const QString& fileName, const QString& directory) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(fileName, directory)) {
        DebugLog::write(QStringLiteral("[l10n] no translation %1 in %2").arg(fileName, directory));
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translators.push_back(std::move(translator));
}

void UiLanguage::removeTranslators() {
    for (const auto& translator : m_translators) QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
}

}  // namespace tovra::app
