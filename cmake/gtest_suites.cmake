# Run after a test program links: lists its suites and writes the CTest tests for it. The program runs as
# several shards (tests <program>.shardNN, the fixtures), each a process of its own over whole suites, so no
# process comes near CTest's time limit, the shards fill every core, and a crash ends only its own shard.
# Each shard leaves a result per suite in a folder of its own; each suite is a test of its own,
# <lib>.<Suite>, that shows its result, so a failure names its area without a process per suite.
#   cmake -D EXE=<program> -D LIB=<lib> -D RESULTS=<dir> -D OUT=<file> -D CASES_PER_SHARD=<n>
#         -P gtest_suites.cmake
# The shard count follows the program's size: one shard per CASES_PER_SHARD cases, so a growing program
# gets more shards by itself.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE _list ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_list}\n${_err}")
endif()
if(NOT CASES_PER_SHARD OR CASES_PER_SHARD LESS 1)
  set(CASES_PER_SHARD 100)
endif()

# Suites start in column one ("Suite." or "Prefix/Suite.  # TypeParam = ..."), their cases are indented
# ("  Case" or "  Case/0  # GetParam() = ...").
string(REPLACE ";" "\\;" _list "${_list}")
string(REPLACE "\n" ";" _lines "${_list}")
set(_suites "")
set(_total 0)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_cases_${_suite} "")
  elseif(_line MATCHES "^  ([^ ]+)")
    list(APPEND _cases_${_suite} "${CMAKE_MATCH_1}")
    math(EXPR _total "${_total} + 1")
  endif()
endforeach()

math(EXPR _shards "(${_total} + ${CASES_PER_SHARD} - 1) / ${CASES_PER_SHARD}")
if(_shards LESS 1)
  set(_shards 1)
endif()
math(EXPR _budget "(${_total} + ${_shards} - 1) / ${_shards}")
if(_budget LESS 1)
  set(_budget 1)
endif()

# Units of work: a whole suite ("Suite.*"), or, for a suite larger than a shard's share, runs of its cases in
# their order (a suite's cases may lean on the ones before them, so a run keeps them in sequence).
set(_units "")
set(_n 0)
foreach(_suite IN LISTS _suites)
  list(LENGTH _cases_${_suite} _count)
  if(_count LESS_EQUAL _budget)
    set(_unit_filter_${_n} "${_suite}.*")
    set(_unit_suite_${_n} "${_suite}")
    set(_unit_cost_${_n} ${_count})
    list(APPEND _units ${_n})
    math(EXPR _n "${_n} + 1")
  else()
    set(_filter "")
    set(_in 0)
    foreach(_case IN LISTS _cases_${_suite})
      string(APPEND _filter ":${_suite}.${_case}")
      math(EXPR _in "${_in} + 1")
      if(_in EQUAL _budget)
        string(SUBSTRING "${_filter}" 1 -1 _unit_filter_${_n})
        set(_unit_suite_${_n} "${_suite}")
        set(_unit_cost_${_n} ${_in})
        list(APPEND _units ${_n})
        math(EXPR _n "${_n} + 1")
        set(_filter "")
        set(_in 0)
      endif()
    endforeach()
    if(_in GREATER 0)
      string(SUBSTRING "${_filter}" 1 -1 _unit_filter_${_n})
      set(_unit_suite_${_n} "${_suite}")
      set(_unit_cost_${_n} ${_in})
      list(APPEND _units ${_n})
      math(EXPR _n "${_n} + 1")
    endif()
  endif()
endforeach()

# Largest first, each to the shard with the fewest cases so far: shards of about equal size.
set(_keyed "")
foreach(_u IN LISTS _units)
  math(EXPR _key "1000000 - ${_unit_cost_${_u}}")
  string(LENGTH "${_u}" _len)
  string(SUBSTRING "0000000000${_u}" ${_len} 10 _order)  # equal costs stay in program order
  list(APPEND _keyed "${_key}|${_order}|${_u}")
endforeach()
list(SORT _keyed)
math(EXPR _last "${_shards} - 1")
foreach(_s RANGE ${_last})
  set(_shard_cost_${_s} 0)
  set(_shard_filter_${_s} "")
endforeach()
foreach(_entry IN LISTS _keyed)
  string(REGEX REPLACE "^.*\\|" "" _u "${_entry}")
  set(_best 0)
  foreach(_s RANGE ${_last})
    if(_shard_cost_${_s} LESS _shard_cost_${_best})
      set(_best ${_s})
    endif()
  endforeach()
  math(EXPR _shard_cost_${_best} "${_shard_cost_${_best}} + ${_unit_cost_${_u}}")
  string(APPEND _shard_filter_${_best} ":${_unit_filter_${_u}}")
  set(_suite "${_unit_suite_${_u}}")
  list(APPEND _suite_shards_${_suite} ${_best})
endforeach()

get_filename_component(_program "${EXE}" NAME)
set(_out "")
foreach(_s RANGE ${_last})
  if(_shard_filter_${_s} STREQUAL "")
    continue()
  endif()
  string(SUBSTRING "${_shard_filter_${_s}}" 1 -1 _filter)
  math(EXPR _number "${_s} + 1")
  string(LENGTH "${_number}" _len)
  if(_len LESS 2)
    set(_number "0${_number}")
  endif()
  set(_shard_name_${_s} "${_program}.shard${_number}")
  # CTest starts the costliest first; a shard of slow cases costs as much as a full one of quick cases.
  math(EXPR _cost "${_shard_cost_${_s}} * 100 / ${CASES_PER_SHARD}")
  string(APPEND _out
    "add_test([==[${_shard_name_${_s}}]==] [==[${EXE}]==] [==[--gtest_filter=${_filter}]==])\n"
    "set_tests_properties([==[${_shard_name_${_s}}]==] PROPERTIES"
    " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;TAVRINO_SUITE_RESULTS=${RESULTS}/shard${_number}]==]"
    " FIXTURES_SETUP [==[${_shard_name_${_s}}]==] COST ${_cost} LABELS [==[${LIB}]==])\n")
endforeach()
foreach(_suite IN LISTS _suites)
  list(REMOVE_DUPLICATES _suite_shards_${_suite})
  set(_files "")
  set(_fixtures "")
  foreach(_s IN LISTS _suite_shards_${_suite})
    string(REGEX REPLACE "^.*\\.shard" "" _number "${_shard_name_${_s}}")
    string(APPEND _files " [==[${RESULTS}/shard${_number}/${_suite}.txt]==]")
    list(APPEND _fixtures "${_shard_name_${_s}}")
  endforeach()
  set(_name "${LIB}.${_suite}")
  string(APPEND _out
    "add_test([==[${_name}]==] [==[${CMAKE_COMMAND}]==] -E cat${_files})\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES FIXTURES_REQUIRED [==[${_fixtures}]==]"
    " FAIL_REGULAR_EXPRESSION [==[\\[  FAILED  \\]]==] LABELS [==[${LIB}]==])\n")
endforeach()
file(WRITE "${OUT}" "${_out}")
