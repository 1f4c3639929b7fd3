set(TAVRINO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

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
  target_compile_options(tavrino_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  tavrino_automoc_follows_sources(tavrino_${name})
  target_compile_definitions(tavrino_${name} PRIVATE TAVRINO_VERSION="${PROJECT_VERSION}")
endfunction()

# One test executable per library under tests/; every *_test.cpp in the folder and its subfolders.
# A layered library also gets a test that fails on an include of a higher layer.
function(tavrino_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
  target_compile_options(${name}_tests PRIVATE -Wall -Wextra -Wno-unused-parameter)
  tavrino_automoc_follows_sources(${name}_tests)
  tavrino_test_suites(${name}_tests ${name})
endfunction()

# A test program runs as one process under CTest, and each of its GoogleTest suites shows as a test named
# <lib>.<Suite>. The list is written when the program links, so new suites need no CMake.
function(tavrino_test_suites target lib)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D LIB=${lib} -D OUT=${_list}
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
