# The JPEG codec the small copies of pictures are made with (pictures/): the
# libjpeg interface of libjpeg-turbo, as target skivora_jpeg.
#
# Its scaled decoding (scale_num/scale_denom) makes a picture's copies from
# one decode at the smallest scale that still covers them, and its streamed
# scanlines keep a picture of any size within a bounded memory.

add_library(skivora_jpeg INTERFACE)

if(WIN32)
  # ---- Windows: a libjpeg-turbo cross-built into build-deps/ ----
  # Left for the Windows build to fill in: point SKIVORA_JPEG_ROOT at the
  # cross-built static library (include/jpeglib.h, jconfig.h, jmorecfg.h,
  # jerror.h and lib/libjpeg.a) and link it here.
  set(SKIVORA_JPEG_ROOT ${PROJECT_SOURCE_DIR}/build-deps/libjpeg-turbo-${SKIVORA_SYSTEM}
      CACHE PATH "The cross-built libjpeg-turbo for Windows")
  target_include_directories(skivora_jpeg INTERFACE ${SKIVORA_JPEG_ROOT}/include)
  target_link_libraries(skivora_jpeg INTERFACE ${SKIVORA_JPEG_ROOT}/lib/libjpeg.a)
else()
  # ---- Linux: the system's libjpeg-turbo (libjpeg62-turbo-dev on Debian) ----
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SKIVORA_LIBJPEG QUIET IMPORTED_TARGET libjpeg)
  endif()
  if(TARGET PkgConfig::SKIVORA_LIBJPEG)
    target_link_libraries(skivora_jpeg INTERFACE PkgConfig::SKIVORA_LIBJPEG)
  else()
    find_package(JPEG REQUIRED)
    target_link_libraries(skivora_jpeg INTERFACE JPEG::JPEG)
  endif()
endif()
