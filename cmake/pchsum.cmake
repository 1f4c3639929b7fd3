# Writes <pch>.sum, which the compiler cache hashes in place of a precompiled header: the text of every
# file the header was made from and the flags it was made with, without the paths of the checkout and the
# build folder, so that the same header made in another checkout sums the same.
#   cmake -D PCH=<file.pch> -D SOURCE_DIR=<checkout> -D BINARY_DIR=<build folder> -P pchsum.cmake
file(READ ${PCH}.d _deps)
string(REGEX REPLACE "\\\\\n" " " _deps "${_deps}")
string(REGEX REPLACE "^[^:]*: " "" _deps "${_deps}")
separate_arguments(_files UNIX_COMMAND "${_deps}")
string(REGEX REPLACE "\\.pch$" ".flags" _flags_file "${PCH}")
file(READ ${_flags_file} _text)
foreach(_f ${_files})
  file(SHA256 ${_f} _sum)
  string(APPEND _text "\n${_sum}")
endforeach()
string(REPLACE "${BINARY_DIR}" "<build>" _text "${_text}")
string(REPLACE "${SOURCE_DIR}" "<source>" _text "${_text}")
string(SHA256 _sum "${_text}")
file(WRITE ${PCH}.sum "${_sum}\n")
