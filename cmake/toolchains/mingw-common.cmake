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

# The oldest Windows the programs run on: Vista (6.0), the first with
# GetTickCount64, which the posix-thread run-time imports.  The headers then
# declare nothing newer, and the PE header states the same version, so an
# older Windows refuses the program up front rather than failing on a missing
# entry point.
set(SKIVORA_WINDOWS_DEFINES "-D_WIN32_WINNT=0x0600 -DWINVER=0x0600")
set(CMAKE_C_FLAGS_INIT "${SKIVORA_WINDOWS_DEFINES}")
set(CMAKE_CXX_FLAGS_INIT "${SKIVORA_WINDOWS_DEFINES}")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0")
