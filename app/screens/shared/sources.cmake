# The shared elements, the splash screen and the view rules they need (plain C++ functions with
# thin QML singletons over them).
set(TOVRA_FLAG_DIR /usr/share/iso-flags-svg/country-4x3 CACHE PATH
    "Folder of 4:3 flag SVGs named by lower-case ISO 3166-1 two-letter code")
target_compile_definitions(tovra_app PRIVATE TOVRA_FLAG_DIR="${TOVRA_FLAG_DIR}")
target_sources(tovra_app PRIVATE
  screens/shared/formatters.cpp screens/shared/formatters.hpp
  screens/shared/formatters_singleton.cpp screens/shared/formatters_singleton.hpp
  screens/shared/motion_curves.cpp screens/shared/motion_curves.hpp
  screens/shared/motion_curves_singleton.cpp screens/shared/motion_curves_singleton.hpp
  screens/shared/iso_country_codes.cpp screens/shared/iso_country_codes.hpp
  screens/shared/flag_set.cpp screens/shared/flag_set.hpp
  screens/shared/brand_colors.hpp
  screens/shared/brand_ring_geometry.cpp screens/shared/brand_ring_geometry.hpp
  screens/shared/brand_ring.cpp screens/shared/brand_ring.hpp
  screens/shared/dot_grid.cpp screens/shared/dot_grid.hpp
  screens/shared/splash_streaks.cpp screens/shared/splash_streaks.hpp
  screens/shared/web_address.cpp screens/shared/web_address.hpp
  screens/shared/links.cpp screens/shared/links.hpp
  screens/shared/edit_menu_texts.cpp screens/shared/edit_menu_texts.hpp
  screens/shared/connection_error_text.cpp screens/shared/connection_error_text.hpp
  screens/shared/key_activation.cpp screens/shared/key_activation.hpp)
qt_target_qml_sources(tovra_app QML_FILES
  screens/SplashScreen.qml
  screens/shared/AppIcon.qml
  screens/shared/Card.qml
  screens/shared/DataText.qml
  screens/shared/EditMenu.qml
  screens/shared/QuitButton.qml
  screens/shared/CrestMark.qml
  screens/shared/BrandLogo.qml
  screens/shared/BrandAppBar.qml
  screens/shared/CountryFlag.qml
  screens/shared/DiamondBadge.qml
  screens/shared/GradientDivider.qml
  screens/shared/LoadingDots.qml
  screens/shared/MessageBar.qml
  screens/shared/FocusRing.qml
  screens/shared/BusyArc.qml
  screens/shared/PrimaryButton.qml
  screens/shared/SecondaryButton.qml
  screens/shared/TextButton.qml
  screens/shared/AppDialog.qml)
