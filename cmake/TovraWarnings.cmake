# tovra_warnings(target): the project's warning set, as errors when TOVRA_WERROR is on (CI).
function(tovra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wconversion -Wsign-conversion -Wnull-dereference
                                           -Wimplicit-fallthrough)
  if(TOVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
