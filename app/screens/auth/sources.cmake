# The sign-in and sign-up screens' parts, their rules and their form object (validation and
# submission); the error dialog, which other screens share.
target_sources(tovra_app_screens PRIVATE
  auth/auth_rules.cpp auth/auth_rules.hpp
  auth/auth_rules_singleton.cpp auth/auth_rules_singleton.hpp
  auth/auth_form.cpp auth/auth_form.hpp)
qt_target_qml_sources(tovra_app_screens QML_FILES
  auth/AuthField.qml
  auth/LanguageMenu.qml
  auth/LanguageRow.qml
  shared/ErrorDialog.qml)
