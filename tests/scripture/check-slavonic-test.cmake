# The Church Slavonic text checked as the build does it (cmake/check-scripture.cmake with
# tools/slavonic.sha256, and configure's choice of folder in cmake/SlavonicText.cmake), on
# folders made here from the real export: a link to the good file passes and the stamp is
# written; a changed or a missing file is refused by name, and no stamp is written; a folder
# named that is not one, and an URL that cannot be fetched, stop with their reason.
#   cmake -DSOURCE_DIR=<project> -DTEXT_DIR=<folder holding CSlElizabeth.imp> -DWORK_DIR=<scratch>
#         -P check-slavonic-test.cmake
cmake_minimum_required(VERSION 3.25)
set(sums "${SOURCE_DIR}/tools/slavonic.sha256")
file(REMOVE_RECURSE "${WORK_DIR}")
set(failures 0)

function(expect name rc out expected)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  string(FIND "${flat}" "${expected}" at)
  if((expected STREQUAL "" AND NOT rc EQUAL 0) OR (NOT expected STREQUAL "" AND (rc EQUAL 0 OR at LESS 0)))
    message(SEND_ERROR "FAIL: ${name}: exit ${rc}, wanted '${expected}' in:\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

function(check name dir expected)
  set(stamp "${WORK_DIR}/${name}.stamp")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DTARVEL_SCRIPTURE_DIR=${dir} -DTARVEL_SCRIPTURE_SUMS=${sums}
                          "-DTARVEL_DATA_WHAT=the Church Slavonic text" -DSTAMP=${stamp}
                          -P "${SOURCE_DIR}/cmake/check-scripture.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  expect("${name}" "${rc}" "${out}" "${expected}")
  if(expected STREQUAL "" AND NOT EXISTS "${stamp}")
    message(SEND_ERROR "FAIL: ${name}: no stamp")
    math(EXPR failures "${failures} + 1")
  elseif(NOT expected STREQUAL "" AND EXISTS "${stamp}")
    message(SEND_ERROR "FAIL: ${name}: a stamp although refused")
    math(EXPR failures "${failures} + 1")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}/good" "${WORK_DIR}/changed" "${WORK_DIR}/missing")
file(CREATE_LINK "${TEXT_DIR}/CSlElizabeth.imp" "${WORK_DIR}/good/CSlElizabeth.imp" SYMBOLIC)
file(READ "${TEXT_DIR}/CSlElizabeth.imp" text)
file(WRITE "${WORK_DIR}/changed/CSlElizabeth.imp" "${text} ")
check(good "${WORK_DIR}/good" "")
check(changed "${WORK_DIR}/changed"
      "The Church Slavonic text in ${WORK_DIR}/changed is refused: these files are missing, are folders or do not match their SHA-256 sums in ${sums}: CSlElizabeth.imp.")
check(missing "${WORK_DIR}/missing" "do not match their SHA-256 sums in ${sums}: CSlElizabeth.imp.")

# Configure's choice: a folder named that is none, and a URL of a changed copy.
file(WRITE "${WORK_DIR}/choose.cmake" "
cmake_minimum_required(VERSION 3.25)
include(\"${SOURCE_DIR}/cmake/ScriptureText.cmake\")
set(CMAKE_SOURCE_DIR \"${SOURCE_DIR}\")
set(CMAKE_BINARY_DIR \"${WORK_DIR}/build\")
set(TARVEL_SLAVONIC_BESIDE \"${WORK_DIR}/nothing-beside\")
function(tarvel_book_data_kind)\nendfunction()\nfunction(tarvel_book_data_step)\nendfunction()
function(add_custom_command)\nendfunction()
function(set_property)\nendfunction()
include(\"${SOURCE_DIR}/cmake/SlavonicText.cmake\")
")
execute_process(COMMAND "${CMAKE_COMMAND}" -DTARVEL_SLAVONIC_DIR=${WORK_DIR}/no-such-folder -P "${WORK_DIR}/choose.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("not a folder" "${rc}" "${out}" "TARVEL_SLAVONIC_DIR is '${WORK_DIR}/no-such-folder', which is not a folder.")
execute_process(COMMAND "${CMAKE_COMMAND}" -DTARVEL_SLAVONIC_URL=file://${WORK_DIR}/changed -P "${WORK_DIR}/choose.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("changed URL" "${rc}" "${out}" "The Church Slavonic text from file://${WORK_DIR}/changed/ is refused: these files do not match their SHA-256 sums")
if(EXISTS "${WORK_DIR}/build/slavonic-source")
  message(SEND_ERROR "FAIL: changed URL: something of the fetch was kept")
  math(EXPR failures "${failures} + 1")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DTARVEL_SLAVONIC_URL=file://${WORK_DIR}/good -P "${WORK_DIR}/choose.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("good URL" "${rc}" "${out}" "")
execute_process(COMMAND "${CMAKE_COMMAND}" -P "${WORK_DIR}/choose.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("the kept copy" "${rc}" "${out}" "")
string(FIND "${out}" "Church Slavonic text: ${WORK_DIR}/build/slavonic-source" at)
if(at LESS 0)
  message(SEND_ERROR "FAIL: the kept copy is not taken:\n${out}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE "${WORK_DIR}/build")
execute_process(COMMAND "${CMAKE_COMMAND}" -P "${WORK_DIR}/choose.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
expect("no source" "${rc}" "${out}" "no folder was named, none lies beside the project and no URL was named.")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
message(STATUS "All cases passed")
