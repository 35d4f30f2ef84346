# The sign-in and sign-up screens' parts, their rules and their form object (validation and
# submission); the error dialog, which other screens share.
target_sources(tovra_app PRIVATE
  screens/auth/auth_rules.cpp screens/auth/auth_rules.hpp
  screens/auth/auth_rules_singleton.cpp screens/auth/auth_rules_singleton.hpp
  screens/auth/auth_form.cpp screens/auth/auth_form.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  screens/auth/AuthField.qml
  screens/auth/LinkButton.qml
  screens/auth/SubmitButton.qml
  screens/auth/LanguageMenu.qml
  screens/auth/LanguageRow.qml
  screens/shared/ErrorDialog.qml)
