# The home screen's parts and the rules they bind to.
target_sources(tovra_app_screens PRIVATE
  home/home_state_row.cpp home/home_state_row.hpp
  home/home_model.cpp home/home_model.hpp
  home/pulse_clock.cpp home/pulse_clock.hpp)
qt_target_qml_sources(tovra_app_screens QML_FILES
  home/AnnouncementCard.qml
  home/ErrorBanner.qml
  home/StatusCard.qml
  home/ConnectButton.qml
  home/ConnectionStatusLine.qml
  home/ServerCard.qml
  home/StatTile.qml)
