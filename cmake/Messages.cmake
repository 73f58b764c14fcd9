# The Linux program's message catalogues, made with GNU gettext's tools:
#
#   build/po/skivora.pot      the texts to translate, gathered from the sources
#                             (xgettext): a translator starts a language from it
#   build/bin/locale/LANG/LC_MESSAGES/skivora.mo
#                             each po/LANG.po compiled (msgfmt --check), beside
#                             the program, which finds them there in the build
#
# Installed, a catalogue goes to share/locale/LANG/LC_MESSAGES/skivora.mo,
# where the installed program (lib/skivora/skivora) finds it.
find_program(SKIVORA_XGETTEXT xgettext REQUIRED)
find_program(SKIVORA_MSGFMT msgfmt REQUIRED)

# The sources that hold the texts: the English error table and the Linux
# shell's own texts, marked by the calls that look them up.
set(SKIVORA_MESSAGE_SOURCES
  base/message_texts-en.cc
  main/copy_progress_line.cc
  main/error_display.cc
  main/main-posix.cc
  main/usage.cc
  main/qt/application.cc
  main/qt/error_box.cc
  main/qt/main_form.cc)
set(SKIVORA_POT ${PROJECT_BINARY_DIR}/po/skivora.pot)
list(TRANSFORM SKIVORA_MESSAGE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE message_paths)
add_custom_command(OUTPUT ${SKIVORA_POT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/po
  COMMAND ${SKIVORA_XGETTEXT} --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS:
    --keyword= --keyword=MessageText:1,1t --keyword=MessageText:1c,2,2t --keyword=WindowText
    --keyword=LocalText:1,1t --keyword=LocalText:1c,2,2t
    --package-name=skivora --package-version=${PROJECT_VERSION}
    "--copyright-holder=Skivora developers" --msgid-bugs-address=skivora@example.org
    --output=${SKIVORA_POT} ${SKIVORA_MESSAGE_SOURCES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  DEPENDS ${message_paths}
  VERBATIM)

file(GLOB SKIVORA_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
set(SKIVORA_CATALOGUE_DIR ${SKIVORA_BIN_DIR}/locale)
set(catalogues)
foreach(po IN LISTS SKIVORA_PO_FILES)
  get_filename_component(language ${po} NAME_WE)
  set(mo ${SKIVORA_CATALOGUE_DIR}/${language}/LC_MESSAGES/skivora.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SKIVORA_CATALOGUE_DIR}/${language}/LC_MESSAGES
    COMMAND ${SKIVORA_MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    VERBATIM)
  list(APPEND catalogues ${mo})
  install(FILES ${mo} DESTINATION share/locale/${language}/LC_MESSAGES)
endforeach()
add_custom_target(skivora_catalogues ALL DEPENDS ${SKIVORA_POT} ${catalogues})
add_dependencies(skivora skivora_catalogues)
