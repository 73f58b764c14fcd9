# Shared part of the mingw-w64 cross toolchains: set CMAKE_SYSTEM_PROCESSOR and
# SKIVORA_MINGW_PREFIX, then include this file.
set(CMAKE_SYSTEM_NAME Windows)
# The posix-thread flavour: its C++ library has std::thread and std::mutex,
# which the test programs use.  The program itself links everything static.
set(CMAKE_C_COMPILER ${SKIVORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKIVORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SKIVORA_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SKIVORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
