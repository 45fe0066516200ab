# The cross references ("Параллельные места"), a kind of the chain of book data, included
# by cmake/BookData.cmake after the verse maps are declared:
#
#   crossrefs  tools/crossrefs: OpenBible.info's cross references (CC BY), renumbered from
#              the King James numbering to this text's by tools/crossrefs/kjv-to-synodal.txt,
#              both directions, votes <= 0 left out          resource :/crossrefs/table
#
# The data is found as the text of the books is (cmake/ScriptureText.cmake, the same
# functions): the folder TARVEL_CROSSREFS_DIR names, else ../shared/crossrefs beside the
# project, else files kept from an earlier fetch, else TARVEL_CROSSREFS_URL (a folder or an
# archive holding the files). Every file is checked against tools/crossrefs.sha256 when it
# is found and again before the tool reads it; a changed or missing file is refused by
# name. There is no download of its own: no public address holds the verse counts beside
# the data.

# What the shared functions say of this data, and how to give it when it is missing.
macro(tarvel_crossrefs_naming)
  set(TARVEL_DATA_WHAT "the cross references")
  set(TARVEL_DATA_DIR_OPTION TARVEL_CROSSREFS_DIR)
  set(TARVEL_DATA_SOURCE "OpenBible.info of 2021-05-31 with the King James verse counts")
  set(TARVEL_DATA_MISSING tarvel_crossrefs_missing)
  set(TARVEL_DATA_IS "are")
endmacro()

function(tarvel_crossrefs_missing)
  string(JOIN "" reason ${ARGV})
  message(FATAL_ERROR
    "The cross references could not be had: ${reason}\n"
    "The build needs cross_references.txt, OpenBible.info's cross references of 2021-05-31 "
    "(CC BY), and kjv-verse-counts.tsv, the verses of each chapter in the King James "
    "numbering, with the SHA-256 sums in tools/crossrefs.sha256. Give them in one of two ways:\n"
    "  1. a folder holding them: -DTARVEL_CROSSREFS_DIR=<folder>\n"
    "     (${TARVEL_CROSSREFS_BESIDE} is taken without being named);\n"
    "  2. a URL of such a folder or of an archive holding it (.tar.gz, .tar.xz, .tar.bz2,\n"
    "     .tar, .zip), file:// included: -DTARVEL_CROSSREFS_URL=<url>.\n"
    "Fetched files are checked against their sums and kept in the build folder for the "
    "next build.")
endfunction()

# tarvel_crossrefs_folder(OUT_VAR): the folder the tool reads, found or fetched.
function(tarvel_crossrefs_folder out_var)
  tarvel_crossrefs_naming()
  set(TARVEL_SCRIPTURE_DIR "${TARVEL_CROSSREFS_DIR}")
  set(TARVEL_SCRIPTURE_BESIDE "${TARVEL_CROSSREFS_BESIDE}")
  set(TARVEL_SCRIPTURE_URL "${TARVEL_CROSSREFS_URL}")
  set(TARVEL_SCRIPTURE_PINNED_URL "")
  set(TARVEL_SCRIPTURE_CACHE "${TARVEL_CROSSREFS_CACHE}")
  set(TARVEL_SCRIPTURE_SUMS "${TARVEL_CROSSREFS_SUMS}")
  tarvel_scripture_folder(folder)
  set(${out_var} "${folder}" PARENT_SCOPE)
endfunction()

# cmake/fetch-crossrefs.cmake uses the functions alone.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

set(TARVEL_CROSSREFS_DIR "" CACHE PATH
    "Folder holding cross_references.txt and kjv-verse-counts.tsv (OpenBible.info, CC BY)")
set(TARVEL_CROSSREFS_URL "" CACHE STRING
    "URL (file:// too) of a folder or an archive holding the cross references, when no folder is there")
set(TARVEL_CROSSREFS_SUMS "${CMAKE_SOURCE_DIR}/tools/crossrefs.sha256")
set(TARVEL_CROSSREFS_CACHE "${CMAKE_BINARY_DIR}/crossrefs-data")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TARVEL_CROSSREFS_SUMS}")
if(NOT DEFINED TARVEL_CROSSREFS_BESIDE)
  get_filename_component(TARVEL_CROSSREFS_BESIDE "${CMAKE_SOURCE_DIR}/../shared/crossrefs" ABSOLUTE)
endif()

tarvel_crossrefs_folder(TARVEL_CROSSREFS_FOLDER)
message(STATUS "Cross references: ${TARVEL_CROSSREFS_FOLDER}")
tarvel_scripture_sums("${TARVEL_CROSSREFS_SUMS}" crossrefs_names crossrefs_sums)
set(crossrefs_sources)
foreach(name IN LISTS crossrefs_names)
  list(APPEND crossrefs_sources "${TARVEL_CROSSREFS_FOLDER}/${name}")
endforeach()

# Checked again before the tool reads the files; the stamp is written only when all pass.
set(TARVEL_CROSSREFS_CHECKED "${CMAKE_BINARY_DIR}/bookdata/crossrefs-checked.stamp")
add_custom_command(
    OUTPUT "${TARVEL_CROSSREFS_CHECKED}"
    COMMAND "${CMAKE_COMMAND}" -DTARVEL_SCRIPTURE_DIR=${TARVEL_CROSSREFS_FOLDER}
            -DTARVEL_SCRIPTURE_SUMS=${TARVEL_CROSSREFS_SUMS} "-DTARVEL_DATA_WHAT=the cross references" -DTARVEL_DATA_IS=are
            -DSTAMP=${TARVEL_CROSSREFS_CHECKED} -P "${CMAKE_CURRENT_LIST_DIR}/check-scripture.cmake"
    DEPENDS "${TARVEL_CROSSREFS_SUMS}" ${crossrefs_sources} "${CMAKE_CURRENT_LIST_DIR}/check-scripture.cmake"
            "${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake"
    COMMENT "Checking the cross references in ${TARVEL_CROSSREFS_FOLDER}"
    VERBATIM)
add_custom_target(tarvel_crossrefs_data DEPENDS "${TARVEL_CROSSREFS_CHECKED}")

set(TARVEL_CROSSREFS_RULES "${CMAKE_SOURCE_DIR}/tools/crossrefs/kjv-to-synodal.txt")
set(TARVEL_CROSSREFS_REPORT "${CMAKE_BINARY_DIR}/crossrefs/report.txt")
tarvel_book_data_kind(crossrefs FILE crossrefs/table)
tarvel_book_data_step(crossrefs KINDS crossrefs READS versemaps TOOL tarvel-crossrefs
    DEPENDS "${TARVEL_CROSSREFS_CHECKED}" tarvel_crossrefs_data "${TARVEL_CROSSREFS_RULES}"
    COMMAND $<TARGET_FILE:tarvel-crossrefs> --rules "${TARVEL_CROSSREFS_RULES}" --data "${TARVEL_CROSSREFS_FOLDER}"
            --maps "${TARVEL_versemaps_DIR}" --out "${TARVEL_crossrefs_FILES}" --report "${TARVEL_CROSSREFS_REPORT}"
            ${TARVEL_BOOK_NAMES}
    COMMENT "Renumbering the cross references to this text's verses")
