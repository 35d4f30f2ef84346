# tovra_layer_check(target): links the static library `target` whole into a shared object with
# the libraries it declares and nothing else, refusing undefined symbols. A library that includes
# and uses a folder it does not link (theme calling into shell, say) then fails to build with an
# undefined reference, though the application library, which holds everything, would have linked.
function(tovra_layer_check target)
  set(check ${target}_layer_check)
  add_library(${check} SHARED ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  target_link_options(${check} PRIVATE -Wl,--no-undefined)
  set_target_properties(${check} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_checks)
endfunction()
