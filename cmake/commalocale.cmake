# A locale that writes numbers with a decimal comma (de_DE.UTF-8), made from the system's locale sources into
# the build folder, so that the tests can run under it without root and without the locale installed
# (LOCPATH=${TAVRINO_LOCALE_DIR}). Text that files, cards and streams hold must not follow the locale the
# application takes from its environment; the tests that switch to this one catch a number that does.
find_program(TAVRINO_LOCALEDEF localedef REQUIRED)
set(TAVRINO_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(_numeric ${TAVRINO_LOCALE_DIR}/de_DE.UTF-8/LC_NUMERIC)
add_custom_command(OUTPUT ${_numeric}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRINO_LOCALE_DIR}
  COMMAND ${TAVRINO_LOCALEDEF} -i de_DE -f UTF-8 ${TAVRINO_LOCALE_DIR}/de_DE.UTF-8
  COMMENT "Making the comma locale de_DE.UTF-8 for the tests"
  VERBATIM)
add_custom_target(tavrino_commalocale ALL DEPENDS ${_numeric})
