# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX
# thread model, for std::thread), and running what is built under Wine:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# `make windows` and `make windows-test` do this.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LINKLOOM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LINKLOOM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LINKLOOM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LINKLOOM_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross compiler's own tree, never from
# the build machine's /usr; programs (the build's tools) from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LINKLOOM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs, GoogleTest's discovery included, run under Wine.
find_program(LINKLOOM_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LINKLOOM_WINE})
