# The fuzz targets build with clang (scripts/fuzz), everything else with the default compiler, and clang
# refuses some constructs that GCC takes. So the test build also parses, with clang and syntax only, every
# file that the fuzz targets compile: the fuzz sources and the libraries they link. A construct clang
# refuses then fails make test, not the next fuzz run. The checks go through the compiler cache, so only
# files that changed are parsed again.
find_program(TAVRINO_CLANGXX NAMES clang++)
# The compiler cache takes a precompiled header only when told not to look for the macros and time macros
# a file uses before it.
set(TAVRINO_CLANG_LAUNCHER "")
if(CCACHE_PROGRAM)
  set(TAVRINO_CLANG_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_SLOPPINESS=pch_defines,time_macros
      CCACHE_PCH_EXTSUM=1 ${CCACHE_PROGRAM})
endif()

# The flags the syntax check of target `like`'s files takes, in `out`.
function(tavrino_clang_syntax_flags like out)
  # The compiler's own folders stay out: named again, they would come before the C++ library's wrappers.
  set(_implicit "")
  foreach(_dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(REGEX REPLACE "([.+])" "\\\\\\1" _dir "${_dir}")
    list(APPEND _implicit "^${_dir}/?$")
  endforeach()
  list(JOIN _implicit "|" _implicit)
  set(_includes "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${like},INCLUDE_DIRECTORIES>>")
  set(_flags -fsyntax-only -std=c++20 -fPIC
      "-D$<JOIN:$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:${like},COMPILE_DEFINITIONS>>,$<SEMICOLON>-D>"
      "-I$<JOIN:$<FILTER:${_includes},EXCLUDE,${_implicit}>,$<SEMICOLON>-I>")
  # Warnings fail this pass as they fail the main build.
  if(TAVRINO_WERROR)
    list(APPEND _flags -Werror)
  endif()
  set(${out} ${_flags} PARENT_SCOPE)
endfunction()

# The Qt and standard library headers nearly every file includes: the pass parses them once, precompiled,
# instead of once per unit. Qt Widgets only for files of targets that link it.
set(TAVRINO_CLANG_PCH_gui
  <algorithm> <array> <cmath> <cstdint> <cstdlib> <cstring> <functional> <map> <memory> <mutex> <optional>
  <set> <string> <utility> <vector>
  <QBuffer> <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QFont> <QGuiApplication>
  <QImage> <QIODevice> <QObject> <QPainter> <QPointer> <QRect> <QScopeGuard> <QString> <QStringList>)
set(TAVRINO_CLANG_PCH_widgets ${TAVRINO_CLANG_PCH_gui}
  <QApplication> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QTimer> <QWidget>)

# Sets `out` to the header the checks of target `like`'s files include first; clang finds its precompiled
# form beside it, built once per kind with the flags of the first target that asks. Clang checks the files
# a precompiled header was made from by their time, and a fresh clone has new times: checked by content, the
# one the compiler cache made in another checkout is taken.
function(tavrino_clang_syntax_pch like out)
  set(_kind gui)
  tavrino_linked_libraries(${like} _libs)
  foreach(_t ${like} ${_libs})
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if("Qt6::Widgets" IN_LIST _links)
      set(_kind widgets)
    endif()
  endforeach()
  set(_header ${CMAKE_BINARY_DIR}/clang-syntax/pch/${_kind}.h)
  get_property(_done GLOBAL PROPERTY TAVRINO_CLANG_PCH_${_kind} SET)
  if(NOT _done)
    set_property(GLOBAL PROPERTY TAVRINO_CLANG_PCH_${_kind} ON)
    set(_text "// The headers the clang syntax check parses once (cmake/clangsyntax.cmake).\n")
    foreach(_h ${TAVRINO_CLANG_PCH_${_kind}})
      string(APPEND _text "#include ${_h}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${_header} CONTENT "${_text}")
    tavrino_clang_syntax_flags(${like} _flags)
    list(REMOVE_ITEM _flags -fsyntax-only)
    # Built without the compiler cache: a precompiled header names its header by absolute path, so one
    # cached from another checkout points at a file that is not there. The checks that include it hash
    # its .sum instead (cmake/pchsum.cmake), which leaves the checkout's paths out, so they hit the
    # cache in another checkout.
    list(JOIN _flags " " _flag_text)
    file(GENERATE OUTPUT ${_header}.flags CONTENT "${_flag_text}")
    add_custom_command(OUTPUT ${_header}.pch ${_header}.pch.sum
      COMMAND ${TAVRINO_CLANGXX} ${_flags} -fpch-validate-input-files-content
              -x c++-header ${_header} -o ${_header}.pch -MD -MF ${_header}.pch.d
      COMMAND ${CMAKE_COMMAND} -D PCH=${_header}.pch -D SOURCE_DIR=${CMAKE_SOURCE_DIR}
              -D BINARY_DIR=${CMAKE_BINARY_DIR} -P ${TAVRINO_CMAKE_DIR}/pchsum.cmake
      DEPENDS ${_header} ${_header}.flags ${TAVRINO_CMAKE_DIR}/pchsum.cmake
      DEPFILE ${_header}.pch.d
      COMMENT "clang precompiled headers (${_kind})"
      COMMAND_EXPAND_LISTS VERBATIM)
  endif()
  set(${out} ${_header} PARENT_SCOPE)
endfunction()

# Adds a syntax check of each file, compiled as target `like` compiles its files plus `defs`.
function(tavrino_clang_syntax_files like defs)
  tavrino_clang_syntax_flags(${like} _flags)
  tavrino_clang_syntax_pch(${like} _header)
  set(_pch -include ${_header} -fpch-validate-input-files-content)
  foreach(_src ${ARGN})
    get_property(_own SOURCE ${_src} TARGET_DIRECTORY ${like} PROPERTY COMPILE_DEFINITIONS)
    set(_all_defs ${defs} ${_own})
    list(TRANSFORM _all_defs PREPEND -D)
    string(MD5 _key "${_src}")
    get_filename_component(_name ${_src} NAME_WE)
    set(_stamp ${CMAKE_BINARY_DIR}/clang-syntax/${like}/${_name}-${_key}.ok)
    # A file that includes nothing (one holding this checkout's paths) parses faster without the headers.
    file(STRINGS ${_src} _includes REGEX "^[ \t]*#[ \t]*include")
    set(_file_pch ${_pch})
    if(NOT _includes)
      set(_file_pch "")
    endif()
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${TAVRINO_CLANG_LAUNCHER} ${TAVRINO_CLANGXX} ${_flags} ${_file_pch} ${_all_defs} -MD -MF ${_stamp}.d -MT ${_stamp} ${_src}
      COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
      DEPENDS ${_header}.pch
      DEPFILE ${_stamp}.d
      COMMENT "clang syntax check of ${_src}"
      COMMAND_EXPAND_LISTS VERBATIM)
    set_property(GLOBAL APPEND PROPERTY TAVRINO_CLANG_SYNTAX_STAMPS ${_stamp})
  endforeach()
endfunction()

# The libraries `target` links, directly or through others.
function(tavrino_linked_libraries target out)
  set(_found "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    get_target_property(_libs ${_t} LINK_LIBRARIES)
    foreach(_lib ${_libs})
      if(_lib MATCHES "^tavrino_" AND TARGET ${_lib} AND NOT _lib IN_LIST _found)
        list(APPEND _found ${_lib})
        list(APPEND _todo ${_lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# The .cpp files `target` compiles (its unity units, not the files they include), as absolute paths.
function(tavrino_compiled_sources target out)
  get_target_property(_dir ${target} SOURCE_DIR)
  get_target_property(_srcs ${target} SOURCES)
  set(_files "")
  foreach(_src ${_srcs})
    get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${_dir})
    get_property(_only SOURCE ${_abs} TARGET_DIRECTORY ${target} PROPERTY HEADER_FILE_ONLY)
    if(_abs MATCHES "\\.cpp$" AND NOT _only)
      list(APPEND _files ${_abs})
    endif()
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Runs at the end of the top level, once the unity units of every target are known.
function(tavrino_clang_syntax_now)
  if(NOT TARGET fuzz_replay)
    return()
  endif()
  tavrino_linked_libraries(fuzz_replay _libs)
  set(_built "")
  foreach(_lib ${_libs})
    get_target_property(_type ${_lib} TYPE)
    if(NOT _type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    list(APPEND _built ${_lib})
    tavrino_compiled_sources(${_lib} _files)
    tavrino_clang_syntax_files(${_lib} "" ${_files})
  endforeach()
  # The fuzz sources: the replay program's, and the libFuzzer entry as one target compiles it.
  get_target_property(_dir fuzz_replay SOURCE_DIR)
  tavrino_compiled_sources(fuzz_replay _srcs)
  tavrino_clang_syntax_files(fuzz_replay "" ${_srcs})
  tavrino_clang_syntax_files(fuzz_replay "TAVRINO_FUZZ_TARGET=\"gif\"" ${_dir}/fuzzmain.cpp)
  get_property(_stamps GLOBAL PROPERTY TAVRINO_CLANG_SYNTAX_STAMPS)
  add_custom_target(clang_syntax ALL DEPENDS ${_stamps})
  # Files that include generated meta-object code need their library's generated files first.
  add_dependencies(clang_syntax ${_built})
endfunction()

if(TAVRINO_CLANGXX AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tavrino_clang_syntax_now)
endif()
