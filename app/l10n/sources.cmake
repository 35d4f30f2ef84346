# Languages: the UI-language rule, the UiLanguage singleton that installs the translations, and
# the Turkish and Russian translations of every text of the app, qsTr in the views and tr /
# QT_TRANSLATE_NOOP in C++, the logic libraries included (English is the source), compiled into
# the library under :/i18n.
target_sources(tovra_app PRIVATE
  l10n/app_language.cpp l10n/app_language.hpp
  l10n/ui_language.cpp l10n/ui_language.hpp
  l10n/language_change.cpp l10n/language_change.hpp
  l10n/tray_texts.cpp l10n/tray_texts.hpp)
qt_add_translations(tovra_app
  TS_FILES
    ${CMAKE_CURRENT_LIST_DIR}/translations/tovra_tr.ts
    ${CMAKE_CURRENT_LIST_DIR}/translations/tovra_ru.ts
  RESOURCE_PREFIX /i18n
  LRELEASE_OPTIONS -silent)
