# The checker of the table of the books (content/BookTable.cmake), fed the project's table
# and bad tables made from it: the good one passes with its 77 books, each bad one stops
# configure with its error named.
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P booktable-test.cmake
# Run with -DTABLE=<file> instead, it only reads that table, as configure does.
cmake_minimum_required(VERSION 3.25)

if(DEFINED TABLE)
  include("${SOURCE_DIR}/content/BookTable.cmake")
  tarvel_read_book_table("${TABLE}")
  message("books: ${TARVEL_BOOK_COUNT}")
  return()
endif()

set(good "${SOURCE_DIR}/content/books.txt")
file(STRINGS "${good}" lines ENCODING UTF-8)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures 0)

# check(NAME EXPECTED EDIT...): the table with each EDIT ("code column value": the column,
# 0 for the code to 5 for the title, of the book with that code set to value) must be
# refused with EXPECTED in the message; with EXPECTED "books: 77" it must pass.
function(check name expected)
  set(table "")
  foreach(line IN LISTS lines)
    foreach(edit IN LISTS ARGN)
      string(REPLACE " " ";" edit "${edit}")
      list(GET edit 0 code)
      list(GET edit 1 column)
      list(GET edit 2 value)
      if(line MATCHES "^${code}[ \t]")
        string(REGEX MATCHALL "[^ \t]+" fields "${line}")
        list(SUBLIST fields 0 5 head)
        list(SUBLIST fields 5 -1 title)
        list(JOIN title " " title)
        list(APPEND head "${title}")
        list(REMOVE_AT head ${column})
        list(INSERT head ${column} "${value}")
        list(JOIN head "  " line)
      endif()
    endforeach()
    string(APPEND table "${line}\n")
  endforeach()
  set(file "${WORK_DIR}/${name}.txt")
  string(REPLACE " " "-" file "${file}")
  file(WRITE "${file}" "${table}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SOURCE_DIR} -DTABLE=${file}
                          -P "${CMAKE_CURRENT_LIST_FILE}"
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  string(FIND "${flat}" "${expected}" at)
  set(passed FALSE)
  if(expected MATCHES "^books: ")
    if(rc EQUAL 0 AND at GREATER_EQUAL 0)
      set(passed TRUE)
    endif()
  elseif(NOT rc EQUAL 0 AND at GREATER_EQUAL 0)
    set(passed TRUE)
  endif()
  if(NOT passed)
    message("FAIL: ${name}: expected \"${expected}\", got (exit ${rc}):\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

check("the project's table" "books: 77")
check("a duplicate code" "book bit: the code is in the table twice (case aside)" "ish 0 bit")
check("a duplicate code in another case" "book BIT: the code is in the table twice (case aside)" "lev 0 BIT")
check("a duplicate title" "book ish: the title \"Бытие\" is in the table twice" "ish 5 Бытие")
check("an unknown layout" "book lev: the layout \"runs\" is neither" "lev 1 runs")
check("no chapters" "book lev: the chapter count \"0\" is not a number from 1 up" "lev 2 0")
check("an unknown treatment" "book lev: unknown treatment \"bold\"" "lev 3 bold")
check("a code too long" "book Levitic: a code is 3 to 5 ASCII letters and digits" "lev 0 Levitic")
check("a bad source" "book lev: the source \"a/b.dat\" is not a file name" "lev 4 a/b.dat")

# Treatments on the wrong book. One that its layout does not use is refused; so is H1 after
# a book without it. What is left (the passage and the Psalter swapped, both of headings
# books, or wide lines and h1-style moved among the inline books at the table's end) the
# tests of the generator's documents catch, which pin each treatment to its book.
check("passage and h1-style swapped"
      "book esf: the treatment \"h1-style\" is only for books of the layout \"inline\""
      "esf 3 h1-style" "Mat 3 passage")
check("psalter and wide lines swapped"
      "book Apok: the treatment \"psalter\" is only for books of the layout \"headings\""
      "psa 3 wide-lines" "Apok 3 psalter")
check("h1-style on an epistle"
      "book Rim: its style sheet defines H1 (inline, h1-style), but that of book Iak before it does not"
      "Rim 3 h1-style")
check("h1-style and wide lines swapped"
      "book Mark: its style sheet defines H1 (inline, h1-style), but that of book Mat before it does not"
      "Mat 3 wide-lines" "Apok 3 h1-style")
check("a headings book among the inline ones"
      "book Rim: its style sheet defines H1 (headings, -), but that of book Iak before it does not"
      "Rim 1 headings")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the checks of the table of the books failed")
endif()
message("The checker of the table of the books refused every bad table.")
