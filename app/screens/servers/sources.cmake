# The servers screen: its list model over the connection controller, the search over it, and the
# tile of one server.
target_sources(tovra_app_screens PRIVATE
  servers/server_search.cpp servers/server_search.hpp
  servers/server_list_model.cpp servers/server_list_model.hpp
  servers/after_first_frame.cpp servers/after_first_frame.hpp)
qt_target_qml_sources(tovra_app_screens QML_FILES
  servers/ServerTile.qml)
