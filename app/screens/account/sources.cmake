# The account screen's parts and rules.
target_sources(tovra_app_screens PRIVATE
  account/account_rules.cpp account/account_rules.hpp
  account/account_summary.cpp account/account_summary.hpp
  account/web_session.cpp account/web_session.hpp
  account/sign_out_flow.cpp account/sign_out_flow.hpp)
qt_target_qml_sources(tovra_app_screens QML_FILES
  account/LogoutDialog.qml
  account/ProfileHeader.qml
  account/PlanCard.qml
  account/BandwidthCard.qml)
