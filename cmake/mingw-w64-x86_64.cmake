# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix-threads compilers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VOSTREL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VOSTREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOSTREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VOSTREL_MINGW}-windres)

# Headers and libraries for the target come from the MinGW tree (and a Qt for MinGW given with
# -DCMAKE_FIND_ROOT_PATH, kept by appending), programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VOSTREL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
