# tovra_uses_service_binaries(target): `target` runs the real service and the stand-in proxy core;
# it finds them through TOVRA_SERVICE_BINARY and TOVRA_FAKE_CORE_BINARY (the latter only when the
# test support is built), and both are built before it.
function(tovra_uses_service_binaries target)
  target_compile_definitions(${target} PRIVATE
    TOVRA_SERVICE_BINARY="$<TARGET_FILE:tovra-vpn-service>"
    $<$<TARGET_EXISTS:tovra-fake-core>:TOVRA_FAKE_CORE_BINARY="$<TARGET_FILE:tovra-fake-core>">)
  add_dependencies(${target} tovra-vpn-service)
  if(TARGET tovra-fake-core)
    add_dependencies(${target} tovra-fake-core)
  endif()
endfunction()
