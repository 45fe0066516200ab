# The build's check of the text of the books before the generator reads it
# (cmake/check-scripture.cmake), on folders made here from the real text: links to the good
# files pass and the stamp is written; a changed, a missing file or a folder in a file's
# place, and a sums file with a bad line, are refused by name, and no stamp is written.
#   cmake -DSOURCE_DIR=<project> -DTEXT_DIR=<the 78 good files> -DWORK_DIR=<scratch> -P check-scripture-test.cmake
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/cmake/ScriptureText.cmake")
set(sums "${SOURCE_DIR}/tools/scripture.sha256")
tarvel_scripture_sums("${sums}" names unused)
file(REMOVE_RECURSE "${WORK_DIR}")
set(failures 0)

# folder(NAME): WORK_DIR/NAME holding a symbolic link to each good file.
function(folder name)
  file(MAKE_DIRECTORY "${WORK_DIR}/${name}")
  foreach(file IN LISTS names)
    file(CREATE_LINK "${TEXT_DIR}/${file}" "${WORK_DIR}/${name}/${file}" SYMBOLIC)
  endforeach()
endfunction()

# check(NAME FOLDER SUMS EXPECTED): the check of FOLDER against SUMS passes and writes the
# stamp (EXPECTED empty), or stops with EXPECTED in its message and writes none.
function(check name dir sums_file expected)
  set(stamp "${WORK_DIR}/${name}.stamp")
  string(REPLACE " " "-" stamp "${stamp}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DTARVEL_SCRIPTURE_DIR=${dir} -DTARVEL_SCRIPTURE_SUMS=${sums_file}
                          -DSTAMP=${stamp} -P "${SOURCE_DIR}/cmake/check-scripture.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  set(passed FALSE)
  if(expected STREQUAL "")
    if(rc EQUAL 0 AND EXISTS "${stamp}")
      set(passed TRUE)
    endif()
  else()
    string(FIND "${flat}" "${expected}" at)
    if(NOT rc EQUAL 0 AND at GREATER_EQUAL 0 AND NOT EXISTS "${stamp}")
      set(passed TRUE)
    endif()
  endif()
  if(NOT passed)
    message("FAIL: ${name}: expected \"${expected}\", got (exit ${rc}):\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

set(refused "is refused: these files are missing, are folders or do not match their SHA-256 sums in")

folder(good)
check("good files through links" "${WORK_DIR}/good" "${sums}" "")

folder(changed)
file(REMOVE "${WORK_DIR}/changed/23-psalms.dat")
file(READ "${TEXT_DIR}/23-psalms.dat" psalms)
file(WRITE "${WORK_DIR}/changed/23-psalms.dat" "${psalms}x")
check("a changed file" "${WORK_DIR}/changed" "${sums}" "${refused} ${sums}: 23-psalms.dat.")

folder(lacking)
file(REMOVE "${WORK_DIR}/lacking/78-revelation.dat" "${WORK_DIR}/lacking/01-genesis.dat")
check("two missing files" "${WORK_DIR}/lacking" "${sums}" ": 01-genesis.dat, 78-revelation.dat.")

folder(folder)
file(REMOVE "${WORK_DIR}/folder/08-ruth.dat")
file(MAKE_DIRECTORY "${WORK_DIR}/folder/08-ruth.dat")
check("a folder in a file's place" "${WORK_DIR}/folder" "${sums}" ": 08-ruth.dat.")

file(READ "${sums}" sums_text)
string(REPLACE "  08-ruth.dat" " 08-ruth.dat\n0123 08-ruth.dat" bad_sums_text "${sums_text}")
file(WRITE "${WORK_DIR}/short.sha256" "${bad_sums_text}")
check("a sum too short" "${WORK_DIR}/good" "${WORK_DIR}/short.sha256"
      "not a line of the form \"<SHA-256 in hex> <file name>\": '0123 08-ruth.dat'")
string(TOUPPER "${sums_text}" upper_sums_text)
file(WRITE "${WORK_DIR}/upper.sha256" "${upper_sums_text}")
check("a sum in upper case" "${WORK_DIR}/good" "${WORK_DIR}/upper.sha256" "not a line of the form")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the checks of the text failed")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message("The check of the text passed good files and refused every bad folder.")
