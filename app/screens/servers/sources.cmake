# The servers screen: its list model over the connection controller, the search over it, and the
# tile of one server.
target_sources(tovra_app PRIVATE
  screens/servers/server_search.cpp screens/servers/server_search.hpp
  screens/servers/server_list_model.cpp screens/servers/server_list_model.hpp
  screens/servers/after_first_frame.cpp screens/servers/after_first_frame.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  screens/servers/ServerTile.qml)
