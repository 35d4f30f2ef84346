# The theme: palettes of the dark and light themes, the type scale, the theme-mode rule and the
# Theme singleton the views read.
target_sources(tovra_app PRIVATE
  theme/app_colors.hpp
  theme/theme_mode.cpp theme/theme_mode.hpp
  theme/theme_palette.cpp theme/theme_palette.hpp
  theme/type_scale.cpp theme/type_scale.hpp
  theme/inter_font.cpp theme/inter_font.hpp
  theme/theme.cpp theme/theme.hpp)
