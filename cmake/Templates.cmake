# The slideshow templates beside a program file.
#
# template/ in the source tree holds one set, written in plain ASCII with its
# charset declared as charset="utf-8".  Each program gets its own copy in a
# template/ folder beside it, declaring the byte encoding of that program's
# file names, because the names go into the pages as they are: utf-8 for the
# Linux program, shift_jis for the Windows program (code page 932).  Since the
# source is ASCII, its bytes mean the same in either encoding, and the
# declarations are the only difference between the sets, besides the line
# ends: the Windows set has CR LF, so that every editor there shows it as
# lines (a page reads the same either way).
#
# Included from CMakeLists.txt, this file defines skivora_add_templates; run
# with cmake -P, it makes one template of one set (used by that function).

set(SKIVORA_TEMPLATE_ENCODINGS utf-8 shift_jis)

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DIN=source -DOUT=output -DENCODING=name [-DLINE_ENDS=CRLF] -P Templates.cmake
  cmake_minimum_required(VERSION 3.25)
  if(NOT ENCODING IN_LIST SKIVORA_TEMPLATE_ENCODINGS)
    message(FATAL_ERROR "unknown template encoding '${ENCODING}'")
  endif()
  file(READ "${IN}" text)
  # Bytes 0x80-0xFF would be read differently under the two charsets.
  string(REGEX MATCH "[^\t\n\r -~]" stray "${text}")
  if(NOT stray STREQUAL "")
    message(FATAL_ERROR "${IN}: only ASCII may be used here; write other characters as "
                        "character references (&#x...;) or script escapes (\\u....)")
  endif()
  string(REGEX MATCHALL "charset=\"utf-8\"" declared "${text}")
  string(REPLACE "charset=\"utf-8\"" "charset=\"${ENCODING}\"" text "${text}")
  if(IN MATCHES "\\.html$" AND NOT declared)
    message(FATAL_ERROR "${IN}: the page must declare charset=\"utf-8\"")
  endif()
  if(text MATCHES "charset=[\"']?[Uu][Tt][Ff]" AND NOT ENCODING STREQUAL "utf-8")
    message(FATAL_ERROR "${IN}: write each charset declaration as charset=\"utf-8\"")
  endif()
  if(LINE_ENDS STREQUAL "CRLF")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${OUT}.tmp" "${text}")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()

# Makes the set for ENCODING in a template/ folder beside TARGET's program file
# and remakes it whenever a template changes.  A third argument CRLF gives the
# set CR LF line ends.
function(skivora_add_templates target encoding)
  set(line_ends LF)
  if(ARGC GREATER 2)
    set(line_ends ${ARGV2})
  endif()
  if(NOT line_ends MATCHES "^(LF|CRLF)$")
    message(FATAL_ERROR "skivora_add_templates: line ends must be LF or CRLF")
  endif()
  if(NOT encoding IN_LIST SKIVORA_TEMPLATE_ENCODINGS)
    message(FATAL_ERROR "skivora_add_templates: encoding must be one of ${SKIVORA_TEMPLATE_ENCODINGS}")
  endif()
  set(out_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/template)
  set(outputs)
  foreach(name frame.html ss.js nav.html sizes.txt)
    add_custom_command(OUTPUT ${out_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/template/${name}
              -DOUT=${out_dir}/${name} -DENCODING=${encoding} -DLINE_ENDS=${line_ends}
              -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      DEPENDS ${PROJECT_SOURCE_DIR}/template/${name} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      COMMENT "Template ${name} (${encoding}, ${line_ends}) for ${target}"
      VERBATIM)
    list(APPEND outputs ${out_dir}/${name})
  endforeach()
  add_custom_target(${target}_templates ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_templates)
endfunction()
