# Run after a test program links: lists its suites and writes the CTest tests for it. The program runs
# once (test <lib>_tests, the fixture) and leaves a result per suite; each suite is a test of its own,
# <lib>.<Suite>, that shows its result, so a failure names its area without a process per suite.
#   cmake -D EXE=<program> -D LIB=<lib> -D RESULTS=<dir> -D OUT=<file> -P gtest_suites.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE _list ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_list}\n${_err}")
endif()

# Suites start in column one ("Suite." or "Prefix/Suite.  # TypeParam = ..."), their cases are indented.
string(REPLACE ";" "\\;" _list "${_list}")
string(REPLACE "\n" ";" _lines "${_list}")
set(_suites "")
set(_cases 0)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    list(APPEND _suites "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^  [^ ]")
    math(EXPR _cases "${_cases} + 1")
  endif()
endforeach()

get_filename_component(_program "${EXE}" NAME)
set(_out "")
string(APPEND _out
  "add_test([==[${_program}]==] [==[${EXE}]==])\n"
  "set_tests_properties([==[${_program}]==] PROPERTIES"
  " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;TAVRINO_SUITE_RESULTS=${RESULTS}]==]"
  " FIXTURES_SETUP [==[${_program}]==] COST ${_cases} LABELS [==[${LIB}]==])\n")
foreach(_suite IN LISTS _suites)
  set(_name "${LIB}.${_suite}")
  string(APPEND _out
    "add_test([==[${_name}]==] [==[${CMAKE_COMMAND}]==] -E cat [==[${RESULTS}/${_suite}.txt]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES FIXTURES_REQUIRED [==[${_program}]==]"
    " FAIL_REGULAR_EXPRESSION [==[\\[  FAILED  \\]]==] LABELS [==[${LIB}]==])\n")
endforeach()
file(WRITE "${OUT}" "${_out}")
