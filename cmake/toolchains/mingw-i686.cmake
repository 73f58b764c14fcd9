# Cross build for Windows with Debian's mingw-w64 toolchain (i686).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SKIVORA_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
