# The settings screen's parts and rules.
target_sources(tovra_app PRIVATE
  screens/settings/settings_editor.cpp screens/settings/settings_editor.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  screens/settings/SectionHeader.qml
  screens/settings/SettingsRow.qml
  screens/settings/Segment.qml
  screens/settings/SettingsSwitch.qml)
