# tovra_uses_private_network(target): `target` takes a private network namespace with the
# stand-ins' helper (testing/netns.hpp) and may run the real service there (testing/service_run.hpp).
function(tovra_uses_private_network target)
  target_link_libraries(${target} PRIVATE tovra_testing_system)
endfunction()

# tovra_uses_service_binaries(target): `target` runs the real service and the stand-in proxy core,
# in a private network namespace; it finds them through TOVRA_SERVICE_BINARY and
# TOVRA_FAKE_CORE_BINARY, and both are built before it. Both are always defined:
# TOVRA_FAKE_CORE_BINARY is empty when the stand-in core is not built (no tests), and the program
# then says so when it runs instead of leaving anything out.
function(tovra_uses_service_binaries target)
  target_compile_definitions(${target} PRIVATE
    TOVRA_SERVICE_BINARY="$<TARGET_FILE:tovra-vpn-service>"
    $<$<TARGET_EXISTS:tovra-fake-core>:TOVRA_FAKE_CORE_BINARY="$<TARGET_FILE:tovra-fake-core>">
    $<$<NOT:$<TARGET_EXISTS:tovra-fake-core>>:TOVRA_FAKE_CORE_BINARY="">)
  add_dependencies(${target} tovra-vpn-service)
  if(TARGET tovra-fake-core)
    add_dependencies(${target} tovra-fake-core)
  endif()
  tovra_uses_private_network(${target})
endfunction()
