# tovra_view_library(folder [module...]): the library tovra_app_<folder> of app/<folder>, a view
# layer, with its QML module "Tovra.<folder>" (compiled ahead of time, under
# qrc:/qt/qml/Tovra/<folder>/) depending on the view modules named after the folder. Its
# headers are "<folder>/name.hpp", as every folder's; QML files see another view module only by
# importing it, and the C++ uses another library only by linking it (tovra_layer_check).
function(tovra_view_library folder)
  set(target tovra_app_${folder})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI Tovra.${folder}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    NO_PLUGIN
    DEPENDENCIES QtQuick ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  tovra_warnings(${target})
endfunction()

# tovra_quiet_generated(target): the QML compiler's generated C++ shadows its own lambda parameters
# and narrows sizes; our warning set stays on for everything we write.
function(tovra_quiet_generated target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "qmlcache|qmltyperegistrations")
  if(sources)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES
      COMPILE_OPTIONS "-Wno-shadow;-Wno-conversion;-Wno-sign-conversion;-Wno-error")
  endif()
endfunction()
