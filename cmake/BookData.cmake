# The chain of data the build makes from the text of the books, owned here for the whole
# build and included once by the top CMakeLists.txt:
#
#   text       the 78 source files, found or fetched at configure time and checked against
#              tools/scripture.sha256 again at build time, before anything reads them
#   books      tools/bookgen: one RTF document per book              resource :/books/NAME
#   booktexts  tools/booktext: each document's plain text (UTF-16)   resource :/booktexts/NAME
#   versemaps  tools/booktext, the same step: each book's verse map   resource :/versemaps/NAME
#   foldedtexts, wordforms
#              tools/wordforms: the concordance's folded texts        resource :/foldedtexts/NAME
#              and word-form table                                    resource :/wordforms/forms
#   one resource, rcc's binary form of all kinds, linked as read-only data into every program
#              that links tarvel_books and registered at start-up (content/BookResource.cpp)
#
# NAME is a book's upper-cased code, the list TARVEL_BOOK_NAMES read from content/books.txt.
# Every kind's files live in the build folder only: TARVEL_<kind>_DIR holds them and
# TARVEL_<kind>_FILES lists them, for the tests and tools that read them.
#
# Adding a kind takes two steps:
#   1. Declare it, one file per book or one file for all:
#        tarvel_book_data_kind(verses FOLDER booktexts SUFFIX .verses)   # :/verses/NAME
#        tarvel_book_data_kind(wordforms FILE wordforms/forms.bin)       # :/wordforms/forms.bin
#   2. Make it: add the kind to KINDS of the step whose command writes it (a verse map
#      written beside each plain text joins the booktexts step), or add a step of its own:
#        tarvel_book_data_step(wordforms KINDS wordforms READS booktexts TOOL tarvel-wordforms
#            COMMAND $<TARGET_FILE:tarvel-wordforms> --in ${TARVEL_booktexts_DIR}
#                    --out ${TARVEL_wordforms_FILES}
#            COMMENT "Grouping the word forms of the books")
# The resource takes every declared kind with no further line; a step runs again when its
# tool, its DEPENDS, the kinds it READS or its own lines here change. A tool that writes a
# file only when its bytes change (tools/SameBytes.h) spares the steps after it and the
# resource when it runs again for nothing. Declare a kind before the step that makes it, and
# both before the tarvel_book_data_resource() call at the end of this file. The test command
# checks every kind and step with no further line (cmake/check-book-data.cmake: each step
# run again must make the build's files; the build's rules must remake what depends on a
# changed tool, input or command; tests/tools/tst_bookdata: the programs carry those files).

include("${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake")
include("${CMAKE_SOURCE_DIR}/content/BookTable.cmake")

# The table of the books, checked line by line: TARVEL_BOOK_COUNT, TARVEL_BOOK_NAMES and
# TARVEL_BOOK_ROWS_DIR (the rows as C++ for the catalogue).
tarvel_read_book_table("${CMAKE_SOURCE_DIR}/content/books.txt")

# tarvel_book_data_kind(<kind> FOLDER <folder> [SUFFIX <suffix>] | FILE <file>): a kind of
# generated data, its folder and files relative to the build folder.
function(tarvel_book_data_kind kind)
  cmake_parse_arguments(ARG "" "FOLDER;SUFFIX;FILE" "" ${ARGN})
  set(entries)
  set(files)
  if(DEFINED ARG_FILE AND NOT DEFINED ARG_FOLDER)
    set(path "${CMAKE_BINARY_DIR}/${ARG_FILE}")
    get_filename_component(dir "${path}" DIRECTORY)
    get_filename_component(alias "${path}" NAME)
    list(APPEND files "${path}")
    list(APPEND entries "${alias}|${path}")
  elseif(DEFINED ARG_FOLDER AND NOT DEFINED ARG_FILE)
    set(dir "${CMAKE_BINARY_DIR}/${ARG_FOLDER}")
    foreach(name IN LISTS TARVEL_BOOK_NAMES)
      list(APPEND files "${dir}/${name}${ARG_SUFFIX}")
      list(APPEND entries "${name}|${dir}/${name}${ARG_SUFFIX}")
    endforeach()
  else()
    message(FATAL_ERROR "tarvel_book_data_kind(${kind}): give FOLDER or FILE")
  endif()
  # The folder is there before any tool writes into it.
  file(MAKE_DIRECTORY "${dir}")
  set_property(GLOBAL APPEND PROPERTY TARVEL_BOOK_DATA_KINDS "${kind}")
  set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_ENTRIES "${entries}")
  set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_DIR "${dir}")
  set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_FILES "${files}")
  set(TARVEL_${kind}_DIR "${dir}" PARENT_SCOPE)
  set(TARVEL_${kind}_FILES "${files}" PARENT_SCOPE)
endfunction()

# Tools run by the build: a sanitizer build still runs them, and leaks there are not worth
# failing a build on.
set(TARVEL_TOOL_ENV)
if(TARVEL_SANITIZE)
  set(TARVEL_TOOL_ENV "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0)
endif()

# tarvel_book_data_step(<step> KINDS <kinds written> [READS <kinds read>] [TOOL <target>]
#                       [DEPENDS <files>...] COMMAND <command> <args>... COMMENT <text>):
# the one command that writes the files of KINDS, and the target tarvel_book_<step> that
# runs it, which everything reading those files waits for, so that a parallel build never
# runs it twice. The command reads the files of READS, made by earlier steps. A command
# that rewrites only the files whose bytes change (tools/SameBytes.h) lets the steps
# after it, the resource and the programs stand when a rerun changes nothing.
function(tarvel_book_data_step step)
  cmake_parse_arguments(ARG "" "TOOL;COMMENT" "KINDS;READS;DEPENDS;COMMAND" ${ARGN})
  set(outputs)
  foreach(kind IN LISTS ARG_KINDS)
    list(APPEND outputs ${TARVEL_${kind}_FILES})
    set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_STEP "tarvel_book_${step}")
  endforeach()
  set(depends ${ARG_DEPENDS})
  set(after)
  foreach(kind IN LISTS ARG_READS)
    list(APPEND depends ${TARVEL_${kind}_FILES})
    get_property(producer GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_STEP)
    list(APPEND after ${producer})
  endforeach()
  if(ARG_TOOL)
    list(APPEND depends ${ARG_TOOL})
    set(command ${TARVEL_TOOL_ENV} ${ARG_COMMAND})
  else()
    set(command ${ARG_COMMAND})
  endif()
  # The step's own output is a stamp, its files byproducts: a tool that leaves a file
  # untouched when its bytes are the same (tools/SameBytes.h) then stops the chain there,
  # and what reads the file is not made again.
  set(stamp "${CMAKE_BINARY_DIR}/bookdata/${step}.stamp")
  # The step as written here, kept in a file that changes only when the step does (its
  # command, its tool, what it reads): a changed step runs again, in every generator.
  set(rule "${CMAKE_BINARY_DIR}/bookdata/${step}.rule")
  string(REPLACE ";" " " rule_text "${command} | ${ARG_KINDS} | ${ARG_READS} | ${ARG_DEPENDS}")
  file(CONFIGURE OUTPUT "${rule}" CONTENT "${rule_text}\n")
  list(APPEND depends "${rule}")
  # For the chain's own tests (cmake/check-book-data.cmake): what the step runs and what
  # it must be made again from.
  set(expected "${rule}" ${ARG_DEPENDS})
  foreach(kind IN LISTS ARG_READS)
    list(APPEND expected ${TARVEL_${kind}_FILES})
  endforeach()
  if(ARG_TOOL)
    list(APPEND expected "$<TARGET_FILE:${ARG_TOOL}>")
  endif()
  set_property(GLOBAL APPEND PROPERTY TARVEL_BOOK_DATA_STEPS "${step}")
  set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_STEP_${step}_COMMAND "${command}")
  set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_STEP_${step}_KINDS "${ARG_KINDS}")
  set_property(GLOBAL PROPERTY TARVEL_BOOK_DATA_STEP_${step}_EXPECTED "${expected}")
  add_custom_command(OUTPUT "${stamp}" BYPRODUCTS ${outputs}
                     COMMAND ${command}
                     COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
                     DEPENDS ${depends}
                     COMMENT "${ARG_COMMENT}" VERBATIM)
  add_custom_target(tarvel_book_${step} DEPENDS "${stamp}")
  if(after)
    add_dependencies(tarvel_book_${step} ${after})
  endif()
endfunction()

# The text of the books: the folder named, or the one beside the project, or else files
# fetched into the build folder and checked against the sums (cmake/ScriptureText.cmake).
# The sums file is read by tarvel_scripture_sums alone, here and in the build-time check.
set(TARVEL_SCRIPTURE_SUMS "${CMAKE_SOURCE_DIR}/tools/scripture.sha256")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TARVEL_SCRIPTURE_SUMS}")
if(NOT DEFINED TARVEL_SCRIPTURE_BESIDE)
  get_filename_component(TARVEL_SCRIPTURE_BESIDE "${CMAKE_SOURCE_DIR}/../shared/scripture/rst" ABSOLUTE)
endif()
if(NOT DEFINED TARVEL_SCRIPTURE_PINNED_URL)
  set(TARVEL_SCRIPTURE_PINNED_URL "${TARVEL_SCRIPTURE_PINNED_URL_DEFAULT}")
endif()
set(TARVEL_SCRIPTURE_CACHE "${CMAKE_BINARY_DIR}/scripture")
tarvel_scripture_folder(TARVEL_SCRIPTURE_DIR)
message(STATUS "Text of the books: ${TARVEL_SCRIPTURE_DIR}")
tarvel_scripture_sums("${TARVEL_SCRIPTURE_SUMS}" scripture_names scripture_sums)
set(scripture_sources)
foreach(name IN LISTS scripture_names)
  list(APPEND scripture_sources "${TARVEL_SCRIPTURE_DIR}/${name}")
endforeach()

# text: every source file checked against its sum before the generator reads it; the stamp
# is written only when all pass.
set(TARVEL_SCRIPTURE_CHECKED "${CMAKE_BINARY_DIR}/bookdata/text-checked.stamp")
add_custom_command(
    OUTPUT "${TARVEL_SCRIPTURE_CHECKED}"
    COMMAND "${CMAKE_COMMAND}" -DTARVEL_SCRIPTURE_DIR=${TARVEL_SCRIPTURE_DIR}
            -DTARVEL_SCRIPTURE_SUMS=${TARVEL_SCRIPTURE_SUMS} -DSTAMP=${TARVEL_SCRIPTURE_CHECKED}
            -P "${CMAKE_CURRENT_LIST_DIR}/check-scripture.cmake"
    DEPENDS "${TARVEL_SCRIPTURE_SUMS}" ${scripture_sources} "${CMAKE_CURRENT_LIST_DIR}/check-scripture.cmake"
            "${CMAKE_CURRENT_LIST_DIR}/ScriptureText.cmake"
    COMMENT "Checking the text of the books in ${TARVEL_SCRIPTURE_DIR}"
    VERBATIM)
add_custom_target(tarvel_book_text DEPENDS "${TARVEL_SCRIPTURE_CHECKED}")

# books: the documents, from the checked text.
tarvel_book_data_kind(books FOLDER books)
tarvel_book_data_step(documents KINDS books TOOL tarvel-bookgen
    DEPENDS "${TARVEL_SCRIPTURE_CHECKED}" tarvel_book_text
    COMMAND $<TARGET_FILE:tarvel-bookgen> --source "${TARVEL_SCRIPTURE_DIR}" --out "${TARVEL_books_DIR}"
    COMMENT "Generating the ${TARVEL_BOOK_COUNT} book documents from ${TARVEL_SCRIPTURE_DIR}")

# booktexts: each document's plain text as the view will hold it, made by the reader itself,
# so that the whole-Bible search can test a book without loading it; versemaps: beside it,
# from the same document and the same reader, every numbered verse's chapter, verse and
# text positions (content/VerseMap).
tarvel_book_data_kind(booktexts FOLDER booktexts)
tarvel_book_data_kind(versemaps FOLDER versemaps)
tarvel_book_data_step(texts KINDS booktexts versemaps READS books TOOL tarvel-booktext
    COMMAND $<TARGET_FILE:tarvel-booktext> --in "${TARVEL_books_DIR}" --out "${TARVEL_booktexts_DIR}"
            --maps "${TARVEL_versemaps_DIR}" ${TARVEL_BOOK_NAMES}
    COMMENT "Reading the plain text and the verse map of the ${TARVEL_BOOK_COUNT} book documents")

# foldedtexts, wordforms: what the concordance ("Поиск по Библии") searches, made from the
# plain texts: each book's folded text, and the word forms grouped with the Russian
# Snowball stemmer and the stems of the hunspell dictionary (tools/wordforms).
set(TARVEL_HUNSPELL_DICT "/usr/share/hunspell/ru_RU" CACHE FILEPATH
    "The Russian hunspell dictionary (without .aff/.dic) the word forms are grouped with")
tarvel_book_data_kind(foldedtexts FOLDER foldedtexts)
tarvel_book_data_kind(wordforms FILE wordforms/forms)
tarvel_book_data_step(wordforms KINDS foldedtexts wordforms READS booktexts TOOL tarvel-wordforms
    DEPENDS "${TARVEL_HUNSPELL_DICT}.aff" "${TARVEL_HUNSPELL_DICT}.dic"
    COMMAND $<TARGET_FILE:tarvel-wordforms> --texts "${TARVEL_booktexts_DIR}" --folded "${TARVEL_foldedtexts_DIR}"
            --forms "${TARVEL_wordforms_FILES}" --aff "${TARVEL_HUNSPELL_DICT}.aff"
            --dic "${TARVEL_HUNSPELL_DICT}.dic" ${TARVEL_BOOK_NAMES}
    COMMENT "Folding the plain texts and grouping their word forms")

# slavonic: the Church Slavonic text of each book, with its verse map (a module of its own).
include("${CMAKE_CURRENT_LIST_DIR}/SlavonicText.cmake")

# The one resource: every kind, uncompressed (the program reads the bytes in place), in
# rcc's binary form. It is not compiled as C++: an assembler file includes it whole
# (.incbin) as read-only data under one symbol, and content/BookResource.cpp registers
# it with Qt before main() runs. Whatever links tarvel_books carries it. (Qt's
# qt_add_big_resources rebuilt as fast; .incbin needs no patching of a compiled object and
# assembles the same with GCC, clang and mingw-w64.)
function(tarvel_book_data_resource)
  set(dir "${CMAKE_BINARY_DIR}/bookdata")
  set(qrc "${dir}/books.qrc")
  set(rcc "${dir}/books.rcc")
  get_property(kinds GLOBAL PROPERTY TARVEL_BOOK_DATA_KINDS)
  set(qrc_text "<RCC>\n")
  set(files)
  set(steps)
  foreach(kind IN LISTS kinds)
    string(APPEND qrc_text "  <qresource prefix=\"/${kind}\">\n")
    get_property(entries GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_ENTRIES)
    foreach(entry IN LISTS entries)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 alias)
      list(GET entry 1 path)
      string(APPEND qrc_text "    <file alias=\"${alias}\">${path}</file>\n")
      list(APPEND files "${path}")
    endforeach()
    string(APPEND qrc_text "  </qresource>\n")
    get_property(step GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_STEP)
    if(NOT step)
      message(FATAL_ERROR "The kind of book data '${kind}' has no step that makes it")
    endif()
    list(APPEND steps ${step})
  endforeach()
  string(APPEND qrc_text "</RCC>\n")
  # Written only when the list changes, so that configuring anew rebuilds nothing.
  file(CONFIGURE OUTPUT "${qrc}" CONTENT "${qrc_text}" @ONLY)

  add_custom_command(
      OUTPUT "${rcc}"
      COMMAND Qt6::rcc --binary --no-compress --output "${rcc}" "${qrc}"
      DEPENDS "${qrc}" ${files} Qt6::rcc
      COMMENT "Putting the book data into one resource (${kinds})"
      VERBATIM)
  add_custom_target(tarvel_book_resource DEPENDS "${rcc}")
  list(REMOVE_DUPLICATES steps)
  add_dependencies(tarvel_book_resource ${steps})

  set(asm "${dir}/BookData.S")
  file(CONFIGURE OUTPUT "${asm}" CONTENT [[
/* Made by the build (cmake/BookData.cmake): the book data, rcc's binary form, as read-only
   data under the assembler name tarvel_book_data, which content/BookResource.cpp names
   exactly (an asm label), so no platform's prefix for C names comes between them. */
#if defined(_WIN32)
    .section .rdata,"dr"
#elif defined(__APPLE__)
    .const
#else
    .section .rodata
#endif
    .balign 16
    .globl tarvel_book_data
tarvel_book_data:
    .incbin "@rcc@"
    .byte 0
#if defined(__ELF__)
    .section .note.GNU-stack,"",%progbits
#endif
]] @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${rcc}")

  add_library(tarvel_books_data OBJECT "${asm}" "${CMAKE_SOURCE_DIR}/content/BookResource.cpp")
  add_dependencies(tarvel_books_data tarvel_book_resource)
  target_link_libraries(tarvel_books_data PRIVATE Qt6::Core)
  # Nothing refers to the object by name, so it goes onto the link line of every program
  # that links tarvel_books, however deep, rather than into a static library the linker may
  # skip.
  # What the chain's tests read: every step's command, the files of its kinds and what it
  # must depend on, the resource's; evaluated for this build (tools' paths included).
  set(chain "# Made by cmake/BookData.cmake: the chain of book data of this build.\n")
  string(APPEND chain "set(BUILD_DIR [==[${CMAKE_BINARY_DIR}]==])\n")
  get_property(all_steps GLOBAL PROPERTY TARVEL_BOOK_DATA_STEPS)
  string(APPEND chain "set(STEPS ${all_steps})\n")
  foreach(step IN LISTS all_steps)
    foreach(what COMMAND KINDS EXPECTED)
      get_property(values GLOBAL PROPERTY TARVEL_BOOK_DATA_STEP_${step}_${what})
      string(APPEND chain "set(STEP_${step}_${what}")
      foreach(value IN LISTS values)
        string(APPEND chain " [==[${value}]==]")
      endforeach()
      string(APPEND chain ")\n")
    endforeach()
  endforeach()
  foreach(kind IN LISTS kinds)
    get_property(kind_dir GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_DIR)
    get_property(kind_files GLOBAL PROPERTY TARVEL_BOOK_DATA_${kind}_FILES)
    string(APPEND chain "set(KIND_${kind}_DIR [==[${kind_dir}]==])\nset(KIND_${kind}_FILES")
    foreach(f IN LISTS kind_files)
      string(APPEND chain " [==[${f}]==]")
    endforeach()
    string(APPEND chain ")\n")
  endforeach()
  string(APPEND chain "set(RESOURCE [==[${rcc}]==])\nset(RESOURCE_EXPECTED [==[${qrc}]==]")
  foreach(f IN LISTS files)
    string(APPEND chain " [==[${f}]==]")
  endforeach()
  string(APPEND chain ")\n")
  file(GENERATE OUTPUT "${dir}/chain.cmake" CONTENT "${chain}")

  add_library(tarvel_books INTERFACE)
  # The test programs of a native build on Linux and of the cross build for Windows (the
  # property TARVEL_BOOKS_SHARED, which tarvel_add_test sets) share one copy instead, a
  # shared library beside them (libtarvel_books_shared.so, or a DLL found through the Wine
  # runner's path), so that a change to the code relinks each without copying the data
  # into it, and fifty test programs do not carry fifty copies of it; the program and the
  # benchmark carry the data themselves.
  if(BUILD_TESTING AND ((NOT WIN32 AND NOT CMAKE_CROSSCOMPILING) OR (WIN32 AND CMAKE_CROSSCOMPILING)))
    add_library(tarvel_books_shared SHARED "${asm}" "${CMAKE_SOURCE_DIR}/content/BookResource.cpp")
    add_dependencies(tarvel_books_shared tarvel_book_resource)
    target_link_libraries(tarvel_books_shared PRIVATE Qt6::Core)
    # Linked although nothing calls into it: its start-up code registers the data. A
    # Windows program imports a DLL only for a symbol it uses, so each one is made to
    # need the DLL's one exported name.
    if(WIN32)
      target_compile_definitions(tarvel_books_shared PRIVATE TARVEL_BOOKS_DLL)
      target_link_options(tarvel_books_shared INTERFACE "LINKER:--undefined=tarvel_books_linked")
    else()
      target_link_options(tarvel_books_shared INTERFACE "LINKER:--no-as-needed")
    endif()
    set(shared "$<BOOL:$<TARGET_PROPERTY:TARVEL_BOOKS_SHARED>>")
    target_link_libraries(tarvel_books INTERFACE
        "$<${shared}:tarvel_books_shared>"
        "$<$<NOT:${shared}>:tarvel_books_data>"
        "$<$<NOT:${shared}>:$<TARGET_OBJECTS:tarvel_books_data>>")
  else()
    target_link_libraries(tarvel_books INTERFACE tarvel_books_data $<TARGET_OBJECTS:tarvel_books_data>)
  endif()
endfunction()

# crossrefs: the cross references renumbered to this text's verses (cmake/CrossReferences.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/CrossReferences.cmake")

tarvel_book_data_resource()
