# The account screen's parts and rules.
target_sources(tovra_app PRIVATE
  screens/account/account_rules.cpp screens/account/account_rules.hpp
  screens/account/account_summary.cpp screens/account/account_summary.hpp
  screens/account/web_session.cpp screens/account/web_session.hpp
  screens/account/sign_out_flow.cpp screens/account/sign_out_flow.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  screens/account/LogoutDialog.qml
  screens/account/ProfileHeader.qml
  screens/account/PlanCard.qml
  screens/account/BandwidthCard.qml)
