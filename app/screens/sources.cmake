# The screens; the shared elements and the splash are in shared/sources.cmake.
qt_target_qml_sources(tovra_app QML_FILES
  screens/SignInScreen.qml
  screens/SignUpScreen.qml
  screens/HomeScreen.qml
  screens/ServersScreen.qml
  screens/AccountScreen.qml
  screens/SettingsScreen.qml)
# Each folder holds the parts and rules of its screens.
foreach(part shared auth home servers account settings)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${part}/sources.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/${part}/sources.cmake)
  endif()
endforeach()
