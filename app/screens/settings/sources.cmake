# The settings screen's parts and rules.
target_sources(tovra_app_screens PRIVATE
  settings/settings_editor.cpp settings/settings_editor.hpp)
qt_target_qml_sources(tovra_app_screens QML_FILES
  settings/SectionHeader.qml
  settings/SettingsRow.qml
  settings/Segment.qml
  settings/SettingsSwitch.qml)
