# The header-only libraries of the service (nlohmann/json, standalone Asio) for a cross build. The
# cross compiler must not search the build machine's /usr/include (its C library headers would
# shadow the target's), so the build folder gets an include folder of its own that links to just
# these libraries' headers from the Debian packages, and nlohmann_json::nlohmann_json points there.
set(TOVRA_HOST_INCLUDE /usr/include)
if(NOT EXISTS ${TOVRA_HOST_INCLUDE}/nlohmann/json.hpp OR NOT EXISTS ${TOVRA_HOST_INCLUDE}/asio.hpp)
  message(FATAL_ERROR "nlohmann/json or Asio headers missing under ${TOVRA_HOST_INCLUDE}; run scripts/bootstrap")
endif()

set(TOVRA_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${TOVRA_CROSS_INCLUDE})
foreach(entry nlohmann asio asio.hpp)
  if(NOT EXISTS ${TOVRA_CROSS_INCLUDE}/${entry})
    file(CREATE_LINK ${TOVRA_HOST_INCLUDE}/${entry} ${TOVRA_CROSS_INCLUDE}/${entry} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TOVRA_CROSS_INCLUDE}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${TOVRA_CROSS_INCLUDE})
