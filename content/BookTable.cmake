# Reads the table of the books (books.txt) at configure time. Every line is checked here, so
# that a slip in the table stops the build with the line at fault, and the rows are written
# as C++ for the catalogue and the generator. Sets in the caller's scope:
#   TARVEL_BOOK_COUNT      the number of books
#   TARVEL_BOOK_NAMES      the upper-cased codes, which name the documents and their resources
#   TARVEL_BOOK_ROWS_DIR   the folder of BookRows.inc, the rows as TARVEL_BOOK(...) lines
function(tarvel_read_book_table table)
  # Editing the table configures the build anew.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  file(STRINGS "${table}" lines ENCODING UTF-8)

  set(treatment_names passage psalter h1-style wide-lines)
  set(treatment_enums Passage Psalter H1Style WideLines)
  # The layout whose documents each treatment changes.
  set(treatment_layouts headings headings inline any)
  set(count 0)
  set(names)
  set(titles)
  set(rows "// Made by the build from content/books.txt: edit the table, not this file.\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t].*)$")
      message(FATAL_ERROR "${table}: the line \"${line}\" is not of the form \"code layout chapters treatment source title\"")
    endif()
    set(code "${CMAKE_MATCH_1}")
    set(layout "${CMAKE_MATCH_2}")
    set(chapters "${CMAKE_MATCH_3}")
    set(treatments "${CMAKE_MATCH_4}")
    set(source "${CMAKE_MATCH_5}")
    string(STRIP "${CMAKE_MATCH_6}" title)
    set(where "${table}: book ${code}")

    if(NOT code MATCHES "^[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]?[A-Za-z0-9]?$")
      message(FATAL_ERROR "${where}: a code is 3 to 5 ASCII letters and digits")
    endif()
    string(TOUPPER "${code}" name)
    if(name IN_LIST names)
      message(FATAL_ERROR "${where}: the code is in the table twice (case aside)")
    endif()

    if(layout STREQUAL "headings")
      set(layout_enum ChapterHeadings)
    elseif(layout STREQUAL "inline")
      set(layout_enum InlineChapters)
    else()
      message(FATAL_ERROR "${where}: the layout \"${layout}\" is neither \"headings\" nor \"inline\"")
    endif()

    if(NOT chapters MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "${where}: the chapter count \"${chapters}\" is not a number from 1 up")
    endif()

    set(treatment_exprs)
    set(treatment_list)
    if(NOT treatments STREQUAL "-")
      string(REPLACE "," ";" treatment_list "${treatments}")
      foreach(treatment IN LISTS treatment_list)
        list(FIND treatment_names "${treatment}" index)
        if(index LESS 0)
          message(FATAL_ERROR "${where}: unknown treatment \"${treatment}\" (known: ${treatment_names})")
        endif()
        # A treatment that the book's layout does not use is a slip, most likely one
        # written on the wrong line.
        list(GET treatment_layouts ${index} wanted_layout)
        if(NOT wanted_layout STREQUAL "any" AND NOT wanted_layout STREQUAL layout)
          message(FATAL_ERROR "${where}: the treatment \"${treatment}\" is only for books of the "
                              "layout \"${wanted_layout}\", and this book's is \"${layout}\"")
        endif()
        list(GET treatment_enums ${index} enum)
        list(APPEND treatment_exprs "unsigned(BookTreatment::${enum})")
      endforeach()
    endif()
    # The books whose style sheet defines H1 (all headings books, and the inline ones with
    # h1-style) come first, without a gap: the Old Testament, then the Gospels and Acts.
    if(layout STREQUAL "headings" OR "h1-style" IN_LIST treatment_list)
      if(DEFINED first_without_h1)
        message(FATAL_ERROR "${where}: its style sheet defines H1 (${layout}, ${treatments}), but that of book "
                            "${first_without_h1} before it does not; the books that define H1 come first")
      endif()
    elseif(NOT DEFINED first_without_h1)
      set(first_without_h1 "${code}")
    endif()
    if(treatment_exprs)
      list(JOIN treatment_exprs " | " treatment_expr)
    else()
      set(treatment_expr "0")
    endif()

    if(NOT source MATCHES "^([A-Za-z0-9._-]+)(\\+([A-Za-z0-9._-]+))?$")
      message(FATAL_ERROR "${where}: the source \"${source}\" is not a file name or two joined by \"+\"")
    endif()
    set(source_file "\"${CMAKE_MATCH_1}\"")
    if(CMAKE_MATCH_3)
      set(appendix_file "\"${CMAKE_MATCH_3}\"")
    else()
      set(appendix_file "nullptr")
    endif()

    # The title becomes a C++ literal as it is.
    if(title MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${where}: a title holds no double quote and no backslash")
    endif()
    if(title IN_LIST titles)
      message(FATAL_ERROR "${where}: the title \"${title}\" is in the table twice")
    endif()

    list(APPEND names "${name}")
    list(APPEND titles "${title}")
    math(EXPR count "${count} + 1")
    string(APPEND rows "TARVEL_BOOK(\"${code}\", u\"${title}\", ${source_file}, ${appendix_file}, "
                       "BookLayout::${layout_enum}, ${treatment_expr}, ${chapters})\n")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${table}: the table holds no book")
  endif()

  set(rows_dir "${CMAKE_CURRENT_BINARY_DIR}/booktable")
  # Written only when the rows change, so that configuring anew rebuilds nothing.
  file(CONFIGURE OUTPUT "${rows_dir}/BookRows.inc" CONTENT "${rows}" @ONLY)

  set(TARVEL_BOOK_COUNT ${count} PARENT_SCOPE)
  set(TARVEL_BOOK_NAMES "${names}" PARENT_SCOPE)
  set(TARVEL_BOOK_ROWS_DIR "${rows_dir}" PARENT_SCOPE)
endfunction()
