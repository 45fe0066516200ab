# Finds or fetches the cross references as the build does, on its own:
#   cmake -DTARVEL_CROSSREFS_SUMS=tools/crossrefs.sha256 -DTARVEL_CROSSREFS_CACHE=<folder>
#         [-DTARVEL_CROSSREFS_DIR=<folder>] [-DTARVEL_CROSSREFS_BESIDE=<folder>]
#         [-DTARVEL_CROSSREFS_URL=<url>] -P cmake/fetch-crossrefs.cmake
# and prints the folder the tool would read.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/CrossReferences.cmake")

foreach(var TARVEL_CROSSREFS_SUMS TARVEL_CROSSREFS_CACHE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fetch-crossrefs.cmake needs -D${var}=...")
  endif()
endforeach()
foreach(var TARVEL_CROSSREFS_DIR TARVEL_CROSSREFS_BESIDE TARVEL_CROSSREFS_URL)
  if(NOT DEFINED ${var})
    set(${var} "")
  endif()
endforeach()

tarvel_crossrefs_folder(folder)
message("Cross references: ${folder}")
