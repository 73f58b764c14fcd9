# The Windows zip, made by every build: skivora.exe, the template folder, a
# short read-me and the licence notices of the JPEG library linked in, at the
# top of the archive.  Its text files have CR LF line ends, for Notepad.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
  set(SKIVORA_PACKAGE_ARCH win64)
else()
  set(SKIVORA_PACKAGE_ARCH win32)
endif()
set(SKIVORA_PACKAGE ${CMAKE_BINARY_DIR}/skivora-${PROJECT_VERSION}-${SKIVORA_PACKAGE_ARCH}.zip)
set(SKIVORA_STAGE ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/readme.txt ${CMAKE_BINARY_DIR}/readme.txt
  NEWLINE_STYLE CRLF)

# libjpeg-turbo's notices (cmake/JpegLibrary.cmake), as they are but for the
# line ends, in licences\libjpeg-turbo\.
set(SKIVORA_LICENCES ${CMAKE_BINARY_DIR}/licences)
set(SKIVORA_LICENCE_FILES)
foreach(notice IN LISTS SKIVORA_JPEG_NOTICES)
  get_filename_component(name ${notice} NAME)
  set(copy ${SKIVORA_LICENCES}/libjpeg-turbo/${name})
  file(READ ${notice} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${copy}.new "${text}")
  file(COPY_FILE ${copy}.new ${copy} ONLY_IF_DIFFERENT)
  file(REMOVE ${copy}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${notice})
  list(APPEND SKIVORA_LICENCE_FILES ${copy})
endforeach()

# The sizes of the small copies, where the template folder has them: made
# as the other templates are for this program (CR LF).
set(SKIVORA_SIZES_COMMAND)
set(SKIVORA_SIZES ${PROJECT_SOURCE_DIR}/template/sizes.txt)
if(EXISTS ${SKIVORA_SIZES})
  set(SKIVORA_SIZES_COMMAND COMMAND ${CMAKE_COMMAND} -DIN=${SKIVORA_SIZES}
    -DOUT=${SKIVORA_STAGE}/template/sizes.txt -DENCODING=shift_jis -DLINE_ENDS=CRLF
    -P ${PROJECT_SOURCE_DIR}/cmake/Templates.cmake)
else()
  set(SKIVORA_SIZES)
endif()

add_custom_command(OUTPUT ${SKIVORA_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKIVORA_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIVORA_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:skivora> ${SKIVORA_STAGE}/skivora.exe
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SKIVORA_BIN_DIR}/template ${SKIVORA_STAGE}/template
  ${SKIVORA_SIZES_COMMAND}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/readme.txt ${SKIVORA_STAGE}/readme.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SKIVORA_LICENCES} ${SKIVORA_STAGE}/licences
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SKIVORA_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${SKIVORA_STAGE}
          ${CMAKE_COMMAND} -E tar cf ${SKIVORA_PACKAGE} --format=zip skivora.exe template readme.txt
          licences
  DEPENDS skivora skivora_templates ${CMAKE_BINARY_DIR}/readme.txt ${SKIVORA_LICENCE_FILES}
          ${PROJECT_SOURCE_DIR}/template/frame.html ${PROJECT_SOURCE_DIR}/template/ss.js
          ${PROJECT_SOURCE_DIR}/template/nav.html ${SKIVORA_SIZES}
  VERBATIM)
add_custom_target(skivora_zip ALL DEPENDS ${SKIVORA_PACKAGE})
