# Cross build for Windows with Debian's mingw-w64 toolchain (x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKIVORA_MINGW_PREFIX x86_64-w64-mingw32)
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
