set(TAVRINO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The warnings every program and library of ours is built with. A declaration that hides a base class's
# virtual instead of overriding it is a fault that nothing else catches, so it warns too.
set(TAVRINO_WARNINGS -Wall -Wextra -Woverloaded-virtual)

# One static library per folder under src/; sources are every .cpp/.h in the folder and its layer subfolders.
# LAYERS lists a library's layer subfolders from the lowest up: its tests check that no layer includes a
# higher one.
function(tavrino_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;LAYERS" ${ARGN})
  set_property(GLOBAL PROPERTY TAVRINO_LAYERS_${name} ${ARG_LAYERS})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _srcs)
    # A library whose folder is still empty only passes its dependencies on.
    add_library(tavrino_${name} INTERFACE)
    target_include_directories(tavrino_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tavrino_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(tavrino_${name} STATIC ${_srcs})
  target_include_directories(tavrino_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tavrino_${name} PUBLIC ${ARG_DEPS})
  target_compile_options(tavrino_${name} PRIVATE ${TAVRINO_WARNINGS} -Wno-unused-parameter)
  tavrino_automoc_follows_sources(tavrino_${name})
  target_compile_definitions(tavrino_${name} PRIVATE TAVRINO_VERSION="${PROJECT_VERSION}")
  tavrino_unity(tavrino_${name})
endfunction()

# One test executable per library under tests/; every *_test.cpp in the folder and its subfolders.
# A layered library also gets a test that fails on an include of a higher layer.
# CASES_PER_SHARD: how many of its cases one process runs (fewer for a program of slow cases).
function(tavrino_tests name)
  cmake_parse_arguments(ARG "" "CASES_PER_SHARD" "DEPS" ${ARGN})
  get_property(_layers GLOBAL PROPERTY TAVRINO_LAYERS_${name})
  if(_layers)
    string(REPLACE ";" "," _layer_list "${_layers}")
    add_test(NAME ${name}.layers COMMAND ${CMAKE_COMMAND} -DLIBRARY=${name} -DLAYERS=${_layer_list}
      -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/checklayers.cmake)
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name}_tests ${_srcs})
  target_link_libraries(${name}_tests PRIVATE tavrino_testsupport ${ARG_DEPS})
  # A unity unit includes the test files, and GCC takes an included file for a header: fixtures in an
  # anonymous namespace would then warn in every test defined after the namespace closes.
  target_compile_options(${name}_tests PRIVATE ${TAVRINO_WARNINGS} -Wno-unused-parameter -Wno-subobject-linkage)
  tavrino_automoc_follows_sources(${name}_tests)
  tavrino_test_suites(${name}_tests ${name} "${ARG_CASES_PER_SHARD}")
  tavrino_unity(${name}_tests)
endfunction()

# A test program runs as several processes (shards) under CTest, and each of its GoogleTest suites shows as a
# test named <lib>.<Suite>. The list is written when the program links, so new suites need no CMake.
function(tavrino_test_suites target lib cases_per_shard)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D LIB=${lib} -D OUT=${_list}
            -D CASES_PER_SHARD=${cases_per_shard}
            -D RESULTS=${CMAKE_BINARY_DIR}/test-results/${target} -P ${TAVRINO_CMAKE_DIR}/gtest_suites.cmake
    VERBATIM)
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${_include}"
    "if(EXISTS [==[${_list}]==])\n"
    "  include([==[${_list}]==])\n"
    "else()\n"
    "  add_test([==[${lib}.NOT_BUILT]==] [==[${target}_was_not_built]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# A program of the tools that no test runs (one for a person to look at or try): the test build (make test,
# CI) leaves it out; `cmake --build <dir> --target <program>` builds it there.
function(tavrino_tool_program target)
  if(TAVRINO_TESTS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# Meta-object code is generated again when the globbed file list of a target changes (a new header with
# Q_OBJECT), not only when a file the generator already knew changes: a new list drops its time stamp.
function(tavrino_automoc_follows_sources target)
  get_target_property(_srcs ${target} SOURCES)
  string(SHA1 _hash "${_srcs}")
  set(_known ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.sha1)
  set(_old "")
  if(EXISTS ${_known})
    file(READ ${_known} _old)
  endif()
  if(NOT _old STREQUAL _hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${_known} ${_hash})
  endif()
endfunction()

# A path of the checkout or build folder in a whole target's compile definitions makes every file of the
# target miss the compiler cache in any other checkout (CI builds a fresh clone): such a path belongs on
# the one file that uses it (set_property(SOURCE ...)), or tests ask testsupport for it at run time.
function(tavrino_check_cache_paths dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    foreach(_prop COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
      get_target_property(_defs ${_t} ${_prop})
      foreach(_def ${_defs})
        string(FIND "${_def}" "${CMAKE_SOURCE_DIR}" _src)
        string(FIND "${_def}" "${CMAKE_BINARY_DIR}" _bin)
        string(FIND "${_def}" "$<TARGET_FILE" _file)
        if(_src GREATER -1 OR _bin GREATER -1 OR _file GREATER -1)
          message(FATAL_ERROR "Target ${_t} compiles every file with ${_def}: put it on the file that uses "
                              "it with set_property(SOURCE <file> APPEND PROPERTY COMPILE_DEFINITIONS ...), "
                              "so the compiler cache hits in other checkouts.")
        endif()
      endforeach()
    endforeach()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    tavrino_check_cache_paths(${_d})
  endforeach()
endfunction()

# Unity build: the .cpp files of a target compile in units of about TAVRINO_UNITY_BATCH files, so the heavy
# headers (Qt, GoogleTest, the standard library) are parsed once per unit instead of once per file, which
# was most of the compile time. A unit includes its files by paths relative to itself, so it reads the
# same in every checkout and the compiler cache hits in a fresh clone (CMake's own unity build writes
# absolute paths). A file joins the unit its name hashes to, so adding a file changes one unit, not all.
# Files of one unit share one scope: two files that define the same name for themselves at the top of a
# namespace (a helper function, constant, type or using-declaration in column one) go to different units,
# files share a unit only with files of the same "using namespace" directives, and the macros a file
# defines are undefined after it, so that the next file may define them again. A file that names a nested namespace by its last part alone ("test::" in
# tavrino::skin, where tavrino::skin::test and tavrino::test both exist) and does not include a header
# declaring it compiles alone, and so does a file with compile definitions of its own, or one marked to:
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Runs at the end of the target's folder, so properties set after the target was made count.
function(tavrino_unity target)
  if(TAVRINO_UNITY)
    # A deferred call reads its arguments when it runs, so the target's name is written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tavrino_unity_now [[${target}]])")
  endif()
endfunction()

# Namespaces declared inside another namespace than tavrino itself (tavrino::skin::test), anywhere in
# src/, tests/ and tools/: a file that names such a namespace by its last part alone ("test::") from within
# its parent may find it where it meant another one once a file before it in the unit declared it. The
# headers that declare each one are kept too (TAVRINO_UNITY_NESTED_<namespace>).
function(tavrino_unity_nested out)
  get_property(_known GLOBAL PROPERTY TAVRINO_UNITY_NESTED SET)
  if(NOT _known)
    file(GLOB_RECURSE _all ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/tests/*.h
         ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h)
    set(_nested "")
    foreach(_f ${_all})
      file(STRINGS ${_f} _lines REGEX "^namespace tavrino::[A-Za-z0-9_:]+::[A-Za-z0-9_]+ *{")
      foreach(_line ${_lines})
        string(REGEX REPLACE "^namespace ([A-Za-z0-9_:]+) *{.*" "\\1" _ns "${_line}")
        list(APPEND _nested ${_ns})
        if(_f MATCHES "\\.h$")
          set_property(GLOBAL APPEND PROPERTY TAVRINO_UNITY_NESTED_${_ns} ${_f})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _nested)
    set_property(GLOBAL PROPERTY TAVRINO_UNITY_NESTED "${_nested}")
  endif()
  get_property(_nested GLOBAL PROPERTY TAVRINO_UNITY_NESTED)
  set(${out} "${_nested}" PARENT_SCOPE)
endfunction()

# Sets `out` when `file` includes by itself a header that declares namespace `ns`: then the file sees `ns`
# wherever it stands in a unit, as it does alone.
function(tavrino_unity_includes_nested file ns out)
  get_property(_headers GLOBAL PROPERTY TAVRINO_UNITY_NESTED_${ns})
  set(_found FALSE)
  file(STRINGS ${file} _includes REGEX "^#include \"[^\"]+\"")
  get_filename_component(_dir ${file} DIRECTORY)
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _inc "${_line}")
    get_filename_component(_beside ${_inc} ABSOLUTE BASE_DIR ${_dir})
    foreach(_h ${_headers})
      string(LENGTH "/${_inc}" _n)
      string(LENGTH "${_h}" _hn)
      set(_tail "")
      if(_hn GREATER_EQUAL _n AND NOT _inc MATCHES "\\.\\.")
        math(EXPR _at "${_hn} - ${_n}")
        string(SUBSTRING "${_h}" ${_at} -1 _tail)
      endif()
      if(_h STREQUAL _beside OR _tail STREQUAL "/${_inc}")
        set(_found TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# out: the items that the list in the variable named among also holds, in their order.
function(tavrino_keep_listed out items among)
  set(_kept "")
  foreach(_item ${items})
    if(_item IN_LIST ${among})
      list(APPEND _kept ${_item})
    endif()
  endforeach()
  set(${out} "${_kept}" PARENT_SCOPE)
endfunction()

function(tavrino_unity_now target)
  tavrino_unity_nested(_nested)
  get_target_property(_srcs ${target} SOURCES)
  set(_files "")
  foreach(_src ${_srcs})
    get_filename_component(_abs ${_src} ABSOLUTE)
    get_source_file_property(_skip ${_abs} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_defs ${_abs} COMPILE_DEFINITIONS)
    get_source_file_property(_opts ${_abs} COMPILE_OPTIONS)
    if(NOT _abs MATCHES "\\.cpp$" OR _skip OR _defs OR _opts)
      continue()
    endif()
    # The namespaces the file is in or uses, and their parents.
    file(STRINGS ${_abs} _scopes REGEX "^(using )?namespace [A-Za-z0-9_:]+ *[;{]")
    set(_in "")
    foreach(_scope ${_scopes})
      string(REGEX REPLACE "^(using )?namespace ([A-Za-z0-9_:]+).*" "\\2" _scope "${_scope}")
      while(_scope MATCHES "::")
        list(APPEND _in ${_scope})
        string(REGEX REPLACE "::[A-Za-z0-9_]+$" "" _scope "${_scope}")
      endwhile()
    endforeach()
    set(_alone FALSE)
    foreach(_ns ${_nested})
      string(REGEX REPLACE "::[A-Za-z0-9_]+$" "" _parent ${_ns})
      string(REGEX REPLACE "^.*::" "" _leaf ${_ns})
      if(_parent IN_LIST _in)
        file(STRINGS ${_abs} _uses REGEX "(^|[^:A-Za-z0-9_])${_leaf}::" LIMIT_COUNT 1)
        if(_uses)
          tavrino_unity_includes_nested(${_abs} ${_ns} _sees)
          if(NOT _sees)
            set(_alone TRUE)
          endif()
        endif()
      endif()
    endforeach()
    if(NOT _alone)
      list(APPEND _files ${_abs})
    endif()
  endforeach()
  list(LENGTH _files _count)
  if(_count LESS 2)
    return()
  endif()
  list(SORT _files)
  math(EXPR _units "(${_count} + ${TAVRINO_UNITY_BATCH} - 1) / ${TAVRINO_UNITY_BATCH}")

  # The names each file defines in column one, and the ones more than one file defines.
  set(_seen "")
  set(_shared "")
  set(_all_declared "")
  set(_n 0)
  foreach(_abs ${_files})
    math(EXPR _n "${_n} + 1")
    file(STRINGS ${_abs} _lines REGEX "^[#A-Za-z_]")
    set(_names "")
    set(_declared_${_n} "")
    set(_macros_${_n} "")
    set(_using_${_n} "")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^using namespace +([A-Za-z0-9_:]+)")
        list(APPEND _using_${_n} ${CMAKE_MATCH_1})
      elseif(_line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND _macros_${_n} ${CMAKE_MATCH_1})
      elseif(_line MATCHES "^(namespace|template|extern|typedef|return|TEST)")
      elseif(_line MATCHES "^(struct|class|union|enum|enum class|enum struct) +([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
        list(APPEND _names ${CMAKE_MATCH_2})
      elseif(_line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
        list(APPEND _names ${CMAKE_MATCH_1})
      elseif(_line MATCHES "^using +[A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*) *;")
        list(APPEND _declared_${_n} ${CMAKE_MATCH_1})
      elseif(_line MATCHES "^[A-Za-z_][^(;=]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[(={[]")
        list(APPEND _names ${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _names)
    set(_names_${_n} ${_names})
    list(SORT _using_${_n})
    foreach(_name ${_names})
      if(_name IN_LIST _seen)
        list(APPEND _shared ${_name})
      else()
        list(APPEND _seen ${_name})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _declared_${_n})
    list(APPEND _all_declared ${_declared_${_n}})
  endforeach()
  # A using-declaration ("using test::ColourBox;") clashes with a name another file defines, not with the
  # same declaration in another file.
  foreach(_name ${_all_declared})
    if(_name IN_LIST _seen)
      list(APPEND _shared ${_name})
    endif()
  endforeach()

  # Each file to the unit its name hashes to, or the next one that defines none of its shared names and
  # whose files name the same namespaces in "using namespace" (a directive stays on for the files after).
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(_last ${_units})
  math(EXPR _most "${TAVRINO_UNITY_BATCH} * 3 / 2")
  foreach(_i RANGE 1 ${_units})
    set(_unit_${_i} "")
    set(_taken_${_i} "")
    set(_taken_declared_${_i} "")
    set(_files_${_i} 0)
  endforeach()
  set(_n 0)
  foreach(_abs ${_files})
    math(EXPR _n "${_n} + 1")
    tavrino_keep_listed(_mine "${_names_${_n}}" _shared)
    tavrino_keep_listed(_mine_declared "${_declared_${_n}}" _seen)
    file(RELATIVE_PATH _path ${CMAKE_SOURCE_DIR} ${_abs})
    string(MD5 _hash ${_path})
    string(SUBSTRING ${_hash} 0 6 _hash)
    math(EXPR _i "0x${_hash} % ${_units} + 1")
    set(_tries 0)
    while(TRUE)
      set(_clash FALSE)
      if(_files_${_i} GREATER 0 AND (NOT "${_using_${_n}}" STREQUAL "${_usings_${_i}}" OR _files_${_i} EQUAL _most))
        set(_clash TRUE)
      endif()
      foreach(_name ${_mine} ${_mine_declared})
        if(_name IN_LIST _taken_${_i})
          set(_clash TRUE)
          break()
        endif()
      endforeach()
      foreach(_name ${_mine})
        if(_name IN_LIST _taken_declared_${_i})
          set(_clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT _clash)
        break()
      endif()
      math(EXPR _tries "${_tries} + 1")
      if(_tries GREATER_EQUAL _last)
        # Every unit has one of its names: a unit of its own.
        math(EXPR _last "${_last} + 1")
        set(_i ${_last})
        set(_unit_${_i} "")
        set(_taken_${_i} "")
        set(_taken_declared_${_i} "")
        set(_files_${_i} 0)
        break()
      endif()
      math(EXPR _i "${_i} % ${_last} + 1")
    endwhile()
    list(APPEND _taken_${_i} ${_mine})
    list(APPEND _taken_declared_${_i} ${_mine_declared})
    set(_usings_${_i} "${_using_${_n}}")
    math(EXPR _files_${_i} "${_files_${_i}} + 1")
    file(RELATIVE_PATH _rel ${_dir} ${_abs})
    string(APPEND _unit_${_i} "#include \"${_rel}\"\n")
    foreach(_macro ${_macros_${_n}})
      string(APPEND _unit_${_i} "#undef ${_macro}\n")
    endforeach()
  endforeach()

  foreach(_i RANGE 1 ${_last})
    if(_unit_${_i})
      # Written only when it changes, so a new configure rebuilds nothing that stayed the same.
      set(_text "// Unity build unit (cmake/tavrino.cmake, tavrino_unity): a name defined twice here needs a new\n")
      string(APPEND _text "// name or SKIP_UNITY_BUILD_INCLUSION on one of its files.\n${_unit_${_i}}")
      file(CONFIGURE OUTPUT ${_dir}/unit${_i}.cpp CONTENT "${_text}" @ONLY)
      target_sources(${target} PRIVATE ${_dir}/unit${_i}.cpp)
    endif()
  endforeach()
  set_source_files_properties(${_files} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()
