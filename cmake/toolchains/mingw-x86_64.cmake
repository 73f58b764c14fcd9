# Cross build for Windows with Debian's mingw-w64 toolchain (x86_64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKIVORA_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
