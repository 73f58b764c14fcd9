# The JPEG library, libjpeg-turbo through the libjpeg interface (jpeglib.h),
# as one target for every system built for: skivora_jpeg.
#
#   Linux: the system's library (Debian's libjpeg-dev).
#   Windows (the mingw-w64 cross builds): the static library that
#     scripts/deps.d/mingw-jpeg.sh builds from Debian's source into
#     build-deps/mingw-jpeg-<processor>/, the processor being the toolchain
#     file's (i686, x86_64); SKIVORA_JPEG_DIR may name another such folder.
#     SKIVORA_JPEG_NOTICES then lists the licence notices a package of the
#     program must carry.
include_guard(GLOBAL)

add_library(skivora_jpeg INTERFACE)
if(WIN32)
  if(NOT SKIVORA_JPEG_DIR)
    set(SKIVORA_JPEG_DIR ${PROJECT_SOURCE_DIR}/build-deps/mingw-jpeg-${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(SKIVORA_JPEG_NOTICES ${SKIVORA_JPEG_DIR}/share/doc/libjpeg-turbo/LICENSE.md
    ${SKIVORA_JPEG_DIR}/share/doc/libjpeg-turbo/README.ijg)
  foreach(needed include/jpeglib.h include/jconfig.h lib/libjpeg.a ${SKIVORA_JPEG_NOTICES})
    get_filename_component(needed ${needed} ABSOLUTE BASE_DIR ${SKIVORA_JPEG_DIR})
    if(NOT EXISTS ${needed})
      message(FATAL_ERROR "libjpeg-turbo for ${CMAKE_SYSTEM_PROCESSOR} Windows is not built: "
        "${needed} is missing.  Build it with `bash scripts/deps.d/mingw-jpeg.sh` "
        "(`bash scripts/install-deps.sh` runs it too), or set SKIVORA_JPEG_DIR.")
    endif()
  endforeach()
  target_include_directories(skivora_jpeg SYSTEM INTERFACE ${SKIVORA_JPEG_DIR}/include)
  target_link_libraries(skivora_jpeg INTERFACE ${SKIVORA_JPEG_DIR}/lib/libjpeg.a)
else()
  find_package(JPEG REQUIRED)
  target_link_libraries(skivora_jpeg INTERFACE JPEG::JPEG)
endif()
