# The shell: entry point, bootstrap, wiring of the long-lived objects, router, root view.
target_sources(tovra_app PRIVATE
  shell/host_context.hpp
  shell/entry_point.cpp
  shell/debug_log.cpp shell/debug_log.hpp
  shell/guarded.cpp shell/guarded.hpp
  shell/app_context.cpp shell/app_context.hpp
  shell/controller_types.hpp
  shell/leftover_tunnel.cpp shell/leftover_tunnel.hpp
  shell/bootstrap.cpp shell/bootstrap.hpp
  shell/app_router.cpp shell/app_router.hpp
  shell/app_startup.cpp shell/app_startup.hpp
  shell/tray_host.cpp shell/tray_host.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  shell/AppRoot.qml
  shell/MainShell.qml
  shell/NotFoundPage.qml
  shell/FatalErrorView.qml
  shell/TabBarItem.qml)
