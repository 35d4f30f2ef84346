# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix threads flavour, which gives
# std::thread and std::mutex), tests run under Wine. The programs are linked statically against
# libgcc, libstdc++ and winpthread, so a program needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVRA_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVRA_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVRA_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVRA_MINGW_TARGET}-windres)

# Libraries, headers and packages come from the cross sysroot only, never from the build machine;
# the header-only libraries the service shares with the Linux build are offered on their own
# (TovraCrossHeaders.cmake). Programs (the build's tools) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVRA_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# An optimised program ships without its symbols (debug builds keep theirs for backtraces).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Every program of the build, tests included, runs through Wine, in one prefix per build folder.
get_filename_component(TOVRA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVRA_SOURCE_ROOT}/scripts/lib/wine-run
                                  ${CMAKE_BINARY_DIR}/wine-prefix)
