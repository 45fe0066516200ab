# Checks the text of the books before the generator reads it, as the build does:
#   cmake -DTARVEL_SCRIPTURE_DIR=<folder> -DTARVEL_SCRIPTURE_SUMS=tools/scripture.sha256
#         [-DSTAMP=<file>] -P cmake/check-scripture.cmake
# Every file the sums name must be in the folder (a symbolic link to it will do) with that
# sum; those that are not stop it, named. STAMP, when given, is written only when all pass.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake")

foreach(var TARVEL_SCRIPTURE_DIR TARVEL_SCRIPTURE_SUMS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-scripture.cmake needs -D${var}=...")
  endif()
endforeach()

# Another text checked the same way names itself (-DTARVEL_TEXT_NAME=...).
if(NOT DEFINED TARVEL_TEXT_NAME)
  set(TARVEL_TEXT_NAME "The text of the books")
endif()
tarvel_scripture_bad_files("${TARVEL_SCRIPTURE_DIR}" "${TARVEL_SCRIPTURE_SUMS}" bad FOLLOW_LINKS)
if(bad)
  list(JOIN bad ", " bad)
  message(FATAL_ERROR
    "${TARVEL_TEXT_NAME} in ${TARVEL_SCRIPTURE_DIR} is refused: these files are missing, "
    "are folders or do not match their SHA-256 sums in ${TARVEL_SCRIPTURE_SUMS}: ${bad}.")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
