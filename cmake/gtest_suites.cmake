# Run after a test program links: lists its suites and writes one CTest test per suite, so a program
# starts once per suite instead of once per case while a failure still names its area.
#   cmake -D EXE=<program> -D LIB=<lib> -D OUT=<file> -P gtest_suites.cmake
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
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_cases_${_suite} 0)
  elseif(_line MATCHES "^  [^ ]" AND DEFINED _suite)
    math(EXPR _cases_${_suite} "${_cases_${_suite}} + 1")
  endif()
endforeach()

set(_out "")
foreach(_suite IN LISTS _suites)
  set(_name "${LIB}.${_suite}")
  # The case count as cost lets CTest start the long suites first.
  string(APPEND _out
    "add_test([==[${_name}]==] [==[${EXE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen"
    " COST ${_cases_${_suite}} LABELS [==[${LIB}]==])\n")
endforeach()
file(WRITE "${OUT}" "${_out}")
