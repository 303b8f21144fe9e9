# Fails when a source names an include with "..": such a path reaches past the folders
# the build lets the file's layer see (see idle_layer in the top CMakeLists).
# cmake -DLIST=<file of paths> -DSTAMP=<file> -P check-includes.cmake
file(STRINGS ${LIST} files)
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(l IN LISTS lines)
    string(APPEND bad "\n  ${f}: ${l}")
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "includes must name their folder from the root, without \"..\":${bad}")
endif()
file(TOUCH ${STAMP})
