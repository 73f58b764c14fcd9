# Places the slideshow templates in a template/ folder beside a program file,
# kept up to date whenever a template changes.  ENCODING is the byte encoding
# of the program's file names: utf-8 (Linux) or shift_jis (Windows).
function(skivora_add_templates target encoding)
  set(out_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/template)
  set(outputs)
  foreach(name frame.html ss.js nav.html)
    add_custom_command(OUTPUT ${out_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/template/${name} ${out_dir}/${name}
      DEPENDS ${CMAKE_SOURCE_DIR}/template/${name}
      VERBATIM)
    list(APPEND outputs ${out_dir}/${name})
  endforeach()
  add_custom_target(${target}_templates ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_templates)
endfunction()
