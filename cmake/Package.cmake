# The manual page, the Debian documentation files and the Debian package.
#
#   cmake --build build --target package   ->  build/skivora_<version>_amd64.deb
#
# The package holds what `cmake --install` installs, under /usr: the program,
# its window module and templates in /usr/lib/skivora, the /usr/bin link, the
# desktop entry and its AppStream metadata (/usr/share/metainfo), the icons,
# the message catalogues, the manual page in English and in Japanese, and the
# copyright file and changelog in /usr/share/doc/skivora.

set(SKIVORA_PACKAGE_MAINTAINER "Skivora developers <skivora@example.org>"
  CACHE STRING "The Maintainer of the Debian package: a name and a mail address")

# The manual pages (English, and its Japanese translation beside it) and the
# changelog, compressed as Debian keeps them (gzip -9, no name or time stamp
# in the header, so that rebuilds give the same bytes).
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/skivora.1.in ${packaging_dir}/skivora.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/skivora.ja.1.in ${packaging_dir}/skivora.ja.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${packaging_dir}/changelog @ONLY)
find_program(SKIVORA_GZIP gzip REQUIRED)
set(compressed)
foreach(file skivora.1 skivora.ja.1 changelog)
  add_custom_command(OUTPUT ${packaging_dir}/${file}.gz
    COMMAND ${SKIVORA_GZIP} -9nkf ${packaging_dir}/${file}
    DEPENDS ${packaging_dir}/${file}
    VERBATIM)
  list(APPEND compressed ${packaging_dir}/${file}.gz)
endforeach()
add_custom_target(skivora_packaging_files ALL DEPENDS ${compressed})

install(FILES ${packaging_dir}/skivora.1.gz DESTINATION share/man/man1)
install(FILES ${packaging_dir}/skivora.ja.1.gz DESTINATION share/man/ja/man1 RENAME skivora.1.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${packaging_dir}/changelog.gz
  DESTINATION share/doc/skivora)

# The package is made from an optimised build: its binaries are stripped when
# they are packed, and a debug or sanitizer build is refused.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" OR SKIVORA_SANITIZE)
  set(SKIVORA_PACKAGE_REFUSAL
    "the Debian package is made from a Release or RelWithDebInfo build without sanitizers, \
not from this one (CMAKE_BUILD_TYPE '${CMAKE_BUILD_TYPE}', SKIVORA_SANITIZE ${SKIVORA_SANITIZE})")
endif()
# Hardened as Debian builds its packages: checked string and memory
# functions, stack protection, read-only relocations.  Only in optimised
# builds without sanitizers (the checks need the optimiser).  Not bound at
# start (-z now): the program would then resolve all of libstdc++'s symbols
# before its first line, which made the headless start-up measurably slower.
function(skivora_harden dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY)$")
      target_compile_options(${target} PRIVATE
        -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
      target_link_options(${target} PRIVATE -Wl,-z,relro)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    skivora_harden(${subdir})
  endforeach()
endfunction()
if(NOT SKIVORA_PACKAGE_REFUSAL AND NOT SKIVORA_FUZZ)
  skivora_harden(${PROJECT_SOURCE_DIR})
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack-project.cmake.in
  ${packaging_dir}/cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${packaging_dir}/cpack-project.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skivora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Installed with DESTDIR, as packagers install: the install rules that update
# the desktop's caches leave a staged tree alone (dpkg's triggers do it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SKIVORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser slideshows from pictures dropped on a small window")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Skivora writes the three files of a browser slideshow (frame.html, ss.js
and nav.html) beside the first of the pictures dropped on its small
always-on-top window, or named on its command line. The look and the
script of the slideshow come from three templates that users may edit.
The slideshow needs no server: open frame.html in a web browser.")
# The libraries the program and its module link to, as dpkg-shlibdeps finds
# them; and Qt's platform plugins, which Qt loads at run time where
# dpkg-shlibdeps cannot see them: X (qt6-qpa-plugins) and Wayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
# The error box speaks Japanese in a Japanese locale.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
include(CPack)
