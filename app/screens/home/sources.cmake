# The home screen's parts and the rules they bind to.
target_sources(tovra_app PRIVATE
  screens/home/home_state_row.cpp screens/home/home_state_row.hpp
  screens/home/home_model.cpp screens/home/home_model.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  screens/home/AnnouncementCard.qml
  screens/home/ErrorBanner.qml
  screens/home/StatusCard.qml
  screens/home/ConnectButton.qml
  screens/home/ConnectionStatusLine.qml
  screens/home/ServerCard.qml
  screens/home/StatTile.qml)
