# Finds or fetches the text of the books as the build does, on its own:
#   cmake -DTARVEL_SCRIPTURE_SUMS=tools/scripture.sha256 -DTARVEL_SCRIPTURE_CACHE=<folder>
#         [-DTARVEL_SCRIPTURE_DIR=<folder>] [-DTARVEL_SCRIPTURE_BESIDE=<folder>]
#         [-DTARVEL_SCRIPTURE_URL=<url>] [-DTARVEL_SCRIPTURE_PINNED_URL=<url>]
#         -P cmake/fetch-scripture.cmake
# and prints the folder the generator would read.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake")

foreach(var TARVEL_SCRIPTURE_SUMS TARVEL_SCRIPTURE_CACHE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fetch-scripture.cmake needs -D${var}=...")
  endif()
endforeach()
foreach(var TARVEL_SCRIPTURE_DIR TARVEL_SCRIPTURE_BESIDE TARVEL_SCRIPTURE_URL)
  if(NOT DEFINED ${var})
    set(${var} "")
  endif()
endforeach()
if(NOT DEFINED TARVEL_SCRIPTURE_PINNED_URL)
  set(TARVEL_SCRIPTURE_PINNED_URL "${TARVEL_SCRIPTURE_PINNED_URL_DEFAULT}")
endif()

tarvel_scripture_folder(folder)
message("Text of the books: ${folder}")
