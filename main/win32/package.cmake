# The Windows zip, made by every build: skivora.exe, the template folder and
# a short read-me, at the top of the archive.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
  set(SKIVORA_PACKAGE_ARCH win64)
else()
  set(SKIVORA_PACKAGE_ARCH win32)
endif()
set(SKIVORA_PACKAGE ${CMAKE_BINARY_DIR}/skivora-${PROJECT_VERSION}-${SKIVORA_PACKAGE_ARCH}.zip)
set(SKIVORA_STAGE ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/readme.txt ${CMAKE_BINARY_DIR}/readme.txt
  NEWLINE_STYLE CRLF)

add_custom_command(OUTPUT ${SKIVORA_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKIVORA_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIVORA_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:skivora> ${SKIVORA_STAGE}/skivora.exe
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SKIVORA_BIN_DIR}/template ${SKIVORA_STAGE}/template
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/readme.txt ${SKIVORA_STAGE}/readme.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SKIVORA_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${SKIVORA_STAGE}
          ${CMAKE_COMMAND} -E tar cf ${SKIVORA_PACKAGE} --format=zip skivora.exe template readme.txt
  DEPENDS skivora skivora_templates ${CMAKE_BINARY_DIR}/readme.txt
          ${PROJECT_SOURCE_DIR}/template/frame.html ${PROJECT_SOURCE_DIR}/template/ss.js
          ${PROJECT_SOURCE_DIR}/template/nav.html ${PROJECT_SOURCE_DIR}/template/sizes.txt
  VERBATIM)
add_custom_target(skivora_zip ALL DEPENDS ${SKIVORA_PACKAGE})
