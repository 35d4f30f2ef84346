# The application's assets, embedded in the module's resources under /qt/qml/Tovra/assets/:
# the Material Symbols icons (icons/), and the brand images that tovra-rasterize renders from
# brand/*.svg at build time. The rendered files are also written to host/data/assets/images/
# beside the library, for whatever needs them as files (the package's icons).
set(TOVRA_ASSETS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TOVRA_IMAGES_DIR ${CMAKE_BINARY_DIR}/host/data/assets/images)

file(GLOB TOVRA_ICON_FILES CONFIGURE_DEPENDS ${TOVRA_ASSETS_DIR}/icons/*.svg)
qt_add_resources(tovra_app tovra_icons
  PREFIX /qt/qml/Tovra/assets/icons
  BASE ${TOVRA_ASSETS_DIR}/icons
  FILES ${TOVRA_ICON_FILES})

# tovra_rasterize(<source.svg> <output> <size>...): one rendered image; see tools/rasterize.
set(TOVRA_BRAND_IMAGES)
function(tovra_rasterize source output)
  set(extra)
  if(source STREQUAL "logo_full.svg")
    set(extra --font Inter)  # the lettering
  endif()
  add_custom_command(
    OUTPUT ${TOVRA_IMAGES_DIR}/${output}
    # The tool is built like everything else, sanitizers included; the leak check would only
    # report the font library's caches.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:tovra-rasterize> ${extra} ${TOVRA_ASSETS_DIR}/brand/${source}
            ${TOVRA_IMAGES_DIR}/${output} ${ARGN}
    DEPENDS tovra-rasterize ${TOVRA_ASSETS_DIR}/brand/${source}
    COMMENT "Rendering assets/images/${output}"
    VERBATIM)
  set(TOVRA_BRAND_IMAGES ${TOVRA_BRAND_IMAGES} ${TOVRA_IMAGES_DIR}/${output} PARENT_SCOPE)
endfunction()

# Drawn at up to 156 (crest) and 32 (logo) logical pixels: rendered large enough for 3x screens.
tovra_rasterize(crest.svg tovra-crest.png 512)
tovra_rasterize(logo_full.svg tovra-logo-full.png 128)
tovra_rasterize(tray_icon.svg tray_icon.ico 16 20 24 32 40 48 64)
tovra_rasterize(tray_icon_connected.svg tray_icon_connected.ico 16 20 24 32 40 48 64)
tovra_rasterize(app_icon.svg app_icon.ico 16 24 32 48 64 128 256)
foreach(size 16 24 32 48 64 128 256 512)
  tovra_rasterize(app_icon.svg app_icon_${size}.png ${size})
endforeach()

qt_add_resources(tovra_app tovra_brand_images
  PREFIX /qt/qml/Tovra/assets/images
  BASE ${TOVRA_IMAGES_DIR}
  FILES ${TOVRA_BRAND_IMAGES})
