# The Church Slavonic text, a kind of the chain of book data (cmake/BookData.cmake includes
# this file before it makes the one resource):
#
#   slavonic   tools/slavonic: each book's Church Slavonic text, its     resource :/slavonic/NAME
#              marks and verse map, compressed (content/SlavonicText)
#
# The source is the export of the 1757 Elizabeth Bible (CSlElizabeth.imp), found as the
# text of the books is: the folder TARVEL_SLAVONIC_DIR, else ../shared/slavonic beside the
# project, else the files kept from an earlier fetch, else the folder or archive at the URL
# TARVEL_SLAVONIC_URL; every file is checked against tools/slavonic.sha256 when found or
# fetched and again before the tool reads it. There is no download of its own: the export
# is published nowhere as such.

set(TARVEL_SLAVONIC_DIR "" CACHE PATH "Folder holding CSlElizabeth.imp, the Church Slavonic text")
set(TARVEL_SLAVONIC_URL "" CACHE STRING
    "URL (file:// too) of a folder or an archive holding CSlElizabeth.imp, when no folder is there")
set(TARVEL_SLAVONIC_SUMS "${CMAKE_SOURCE_DIR}/tools/slavonic.sha256")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TARVEL_SLAVONIC_SUMS}")
if(NOT DEFINED TARVEL_SLAVONIC_BESIDE)
  get_filename_component(TARVEL_SLAVONIC_BESIDE "${CMAKE_SOURCE_DIR}/../shared/slavonic" ABSOLUTE)
endif()

# tarvel_slavonic_folder(OUT_VAR): the folder the tool reads, or a stop naming the ways.
function(tarvel_slavonic_folder out_var)
  set(TARVEL_DATA_WHAT "the Church Slavonic text")
  set(TARVEL_DATA_SOURCE "the Elizabeth Bible's export CSlElizabeth.imp, summed in ${TARVEL_SLAVONIC_SUMS}")
  set(ways
    "The build needs CSlElizabeth.imp, the Church Slavonic Elizabeth Bible (public domain) "
    "exported from the CrossWire module CSlElizabeth 1.5.2. Give it in one of two ways:\n"
    "  1. a folder holding it: -DTARVEL_SLAVONIC_DIR=<folder>\n"
    "     (${TARVEL_SLAVONIC_BESIDE} is taken without being named);\n"
    "  2. a URL of such a folder or of an archive holding it, file:// included:\n"
    "     -DTARVEL_SLAVONIC_URL=<url>.")
  if(NOT TARVEL_SLAVONIC_DIR STREQUAL "")
    if(NOT IS_DIRECTORY "${TARVEL_SLAVONIC_DIR}")
      message(FATAL_ERROR "The Church Slavonic text could not be had: TARVEL_SLAVONIC_DIR is "
                          "'${TARVEL_SLAVONIC_DIR}', which is not a folder.\n" ${ways})
    endif()
    set(${out_var} "${TARVEL_SLAVONIC_DIR}" PARENT_SCOPE)
    return()
  endif()
  if(IS_DIRECTORY "${TARVEL_SLAVONIC_BESIDE}")
    set(${out_var} "${TARVEL_SLAVONIC_BESIDE}" PARENT_SCOPE)
    return()
  endif()
  set(cache "${CMAKE_BINARY_DIR}/slavonic-source")
  if(IS_DIRECTORY "${cache}")
    tarvel_scripture_bad_files("${cache}" "${TARVEL_SLAVONIC_SUMS}" bad)
    if(NOT bad)
      set(${out_var} "${cache}" PARENT_SCOPE)
      return()
    endif()
    file(REMOVE_RECURSE "${cache}")
  endif()
  set(url "${TARVEL_SLAVONIC_URL}")
  if(url STREQUAL "")
    message(FATAL_ERROR "The Church Slavonic text could not be had: no folder was named, none "
                        "lies beside the project and no URL was named.\n" ${ways})
  elseif(IS_ABSOLUTE "${url}")
    set(url "file://${url}")
  endif()
  tarvel_scripture_fetch("${url}" "${cache}" "${TARVEL_SLAVONIC_SUMS}" error)
  if(NOT error STREQUAL "")
    message(FATAL_ERROR "The Church Slavonic text could not be had: the URL named cannot be "
                        "fetched: ${error}\n" ${ways})
  endif()
  set(${out_var} "${cache}" PARENT_SCOPE)
endfunction()

tarvel_slavonic_folder(TARVEL_SLAVONIC_SOURCE_DIR)
message(STATUS "Church Slavonic text: ${TARVEL_SLAVONIC_SOURCE_DIR}")
tarvel_scripture_sums("${TARVEL_SLAVONIC_SUMS}" slavonic_names slavonic_sums)
set(slavonic_sources)
foreach(name IN LISTS slavonic_names)
  list(APPEND slavonic_sources "${TARVEL_SLAVONIC_SOURCE_DIR}/${name}")
endforeach()

# Checked again before the tool reads it; the stamp is written only when it passes.
set(TARVEL_SLAVONIC_CHECKED "${CMAKE_BINARY_DIR}/bookdata/slavonic-checked.stamp")
add_custom_command(
    OUTPUT "${TARVEL_SLAVONIC_CHECKED}"
    COMMAND "${CMAKE_COMMAND}" -DTARVEL_SCRIPTURE_DIR=${TARVEL_SLAVONIC_SOURCE_DIR}
            -DTARVEL_SCRIPTURE_SUMS=${TARVEL_SLAVONIC_SUMS} "-DTARVEL_DATA_WHAT=the Church Slavonic text"
            -DSTAMP=${TARVEL_SLAVONIC_CHECKED} -P "${CMAKE_CURRENT_LIST_DIR}/check-scripture.cmake"
    DEPENDS "${TARVEL_SLAVONIC_SUMS}" ${slavonic_sources} "${CMAKE_CURRENT_LIST_DIR}/check-scripture.cmake"
            "${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake"
    COMMENT "Checking the Church Slavonic text in ${TARVEL_SLAVONIC_SOURCE_DIR}"
    VERBATIM)

tarvel_book_data_kind(slavonic FOLDER slavonic)
tarvel_book_data_step(slavonic KINDS slavonic TOOL tarvel-slavonic
    DEPENDS "${TARVEL_SLAVONIC_CHECKED}"
    COMMAND $<TARGET_FILE:tarvel-slavonic> --source "${TARVEL_SLAVONIC_SOURCE_DIR}/CSlElizabeth.imp"
            --out "${TARVEL_slavonic_DIR}" ${TARVEL_BOOK_NAMES}
    COMMENT "Making the Church Slavonic text of the ${TARVEL_BOOK_COUNT} books")
