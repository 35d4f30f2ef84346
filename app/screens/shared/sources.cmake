# The shared elements, the splash screen and the view rules they need (plain C++ functions with
# thin QML singletons over them).
set(TOVRA_FLAG_DIR /usr/share/iso-flags-svg/country-4x3 CACHE PATH
    "Folder of 4:3 flag SVGs named by lower-case ISO 3166-1 two-letter code")
target_compile_definitions(tovra_app_screens PRIVATE TOVRA_FLAG_DIR="${TOVRA_FLAG_DIR}")
target_sources(tovra_app_screens PRIVATE
  shared/formatters.cpp shared/formatters.hpp
  shared/formatters_singleton.cpp shared/formatters_singleton.hpp
  shared/motion_curves.cpp shared/motion_curves.hpp
  shared/motion_curves_singleton.cpp shared/motion_curves_singleton.hpp
  shared/iso_country_codes.cpp shared/iso_country_codes.hpp
  shared/flag_set.cpp shared/flag_set.hpp
  shared/brand_colors.hpp
  shared/brand_ring_geometry.cpp shared/brand_ring_geometry.hpp
  shared/brand_ring.cpp shared/brand_ring.hpp
  shared/dot_grid.cpp shared/dot_grid.hpp
  shared/splash_streaks.cpp shared/splash_streaks.hpp
  shared/web_address.cpp shared/web_address.hpp
  shared/view_objects.hpp
  shared/links.cpp shared/links.hpp
  shared/edit_menu_texts.cpp shared/edit_menu_texts.hpp
  shared/key_activation.cpp shared/key_activation.hpp
  shared/secret_field_accessible.cpp shared/secret_field_accessible.hpp)
qt_target_qml_sources(tovra_app_screens QML_FILES
  SplashScreen.qml
  shared/TabBarItem.qml
  shared/AppIcon.qml
  shared/AppTextField.qml
  shared/Card.qml
  shared/DataText.qml
  shared/EditMenu.qml
  shared/QuitButton.qml
  shared/CrestMark.qml
  shared/BrandLogo.qml
  shared/BrandAppBar.qml
  shared/CountryFlag.qml
  shared/DiamondBadge.qml
  shared/GradientDivider.qml
  shared/LoadingDots.qml
  shared/MessageBar.qml
  shared/FocusRing.qml
  shared/BusyArc.qml
  shared/PrimaryButton.qml
  shared/SecondaryButton.qml
  shared/TextButton.qml
  shared/AppDialog.qml)
