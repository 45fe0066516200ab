# Finds the plain text of the books for the generator: a folder on this machine, or files
# fetched from a URL into the build folder, every fetched file checked against its SHA-256
# sum before it is kept. Used by the build and, through fetch-scripture.cmake, on its own.

# The commit of bibleonline/rst whose parsed/ folder the sums in tools/scripture.sha256 are of.
set(TARVEL_SCRIPTURE_COMMIT 2de3062388a2c067bc602399bda7149eec918ceb)
set(TARVEL_SCRIPTURE_PINNED_URL_DEFAULT
    "https://raw.githubusercontent.com/bibleonline/rst/${TARVEL_SCRIPTURE_COMMIT}/parsed/")

# Other data is found, fetched and checked the same way (cmake/CrossReferences.cmake,
# cmake/SlavonicText.cmake): a
# caller sets these around its calls to say what the messages name, which option names its
# folder, what its files are, and the function that says how to give it when it is missing.
if(NOT DEFINED TARVEL_DATA_WHAT)
  set(TARVEL_DATA_WHAT "the text of the books")
endif()
if(NOT DEFINED TARVEL_DATA_DIR_OPTION)
  set(TARVEL_DATA_DIR_OPTION TARVEL_SCRIPTURE_DIR)
endif()
if(NOT DEFINED TARVEL_DATA_SOURCE)
  set(TARVEL_DATA_SOURCE "commit ${TARVEL_SCRIPTURE_COMMIT}")
endif()
if(NOT DEFINED TARVEL_DATA_MISSING)
  set(TARVEL_DATA_MISSING tarvel_scripture_missing)
endif()
if(NOT DEFINED TARVEL_DATA_IS)
  set(TARVEL_DATA_IS "is")  # the verb after TARVEL_DATA_WHAT
endif()

# TARVEL_DATA_WHAT with a capital, to open a message.
macro(tarvel_data_title out_var)
  string(SUBSTRING "${TARVEL_DATA_WHAT}" 0 1 _tarvel_first)
  string(SUBSTRING "${TARVEL_DATA_WHAT}" 1 -1 _tarvel_rest)
  string(TOUPPER "${_tarvel_first}" _tarvel_first)
  set(${out_var} "${_tarvel_first}${_tarvel_rest}")
endmacro()

# tarvel_scripture_sums(SUMS_FILE NAMES_VAR SUMS_VAR): the file names and their sums, in order.
# The one reader of the sums file, for configure and for the build's check before the
# generator runs (check-scripture.cmake): lines as sha256sum writes them, a SHA-256 in
# lower-case hex, blanks, a plain file name.
function(tarvel_scripture_sums sums_file names_var sums_var)
  if(NOT EXISTS "${sums_file}")
    message(FATAL_ERROR "${sums_file}: the list of SHA-256 sums is missing")
  endif()
  file(STRINGS "${sums_file}" lines)
  set(names)
  set(sums)
  foreach(line IN LISTS lines)
    set(sum "")
    if(line MATCHES "^([0-9a-f]+) +([A-Za-z0-9._-]+)$")
      set(sum "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
    endif()
    string(LENGTH "${sum}" length)
    if(NOT length EQUAL 64)
      message(FATAL_ERROR "${sums_file}: not a line of the form \"<SHA-256 in hex>  <file name>\": '${line}'")
    endif()
    list(APPEND sums "${sum}")
    list(APPEND names "${name}")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${sums_file}: the list of SHA-256 sums names no file")
  endif()
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${sums_var} "${sums}" PARENT_SCOPE)
endfunction()

# tarvel_scripture_bad_files(DIR SUMS_FILE OUT_VAR [FOLLOW_LINKS]): the files of DIR that are
# missing, are no plain files or fail their sum. A symbolic link counts as no plain file
# (fetched files and the cache hold none), unless FOLLOW_LINKS: in a folder the user names,
# a link to a good file is as good as the file.
function(tarvel_scripture_bad_files dir sums_file out_var)
  tarvel_scripture_sums("${sums_file}" names sums)
  set(links_refused TRUE)
  if("FOLLOW_LINKS" IN_LIST ARGN)
    set(links_refused FALSE)
  endif()
  set(bad)
  foreach(name sum IN ZIP_LISTS names sums)
    set(path "${dir}/${name}")
    if((links_refused AND IS_SYMLINK "${path}") OR IS_DIRECTORY "${path}" OR NOT EXISTS "${path}")
      list(APPEND bad "${name}")
      continue()
    endif()
    file(SHA256 "${path}" actual)
    if(NOT actual STREQUAL sum)
      list(APPEND bad "${name}")
    endif()
  endforeach()
  set(${out_var} "${bad}" PARENT_SCOPE)
endfunction()

# The message for a build that has no text, naming the three ways to give it.
function(tarvel_scripture_missing)
  string(JOIN "" reason ${ARGV})
  message(FATAL_ERROR
    "The text of the books could not be had: ${reason}\n"
    "The build needs the 78 .dat files of the Russian Synodal text (public domain): the "
    "folder parsed/ of the public repository bibleonline/rst at commit "
    "${TARVEL_SCRIPTURE_COMMIT}. Give them in one of three ways:\n"
    "  1. a folder holding them: -DTARVEL_SCRIPTURE_DIR=<folder>\n"
    "     (${TARVEL_SCRIPTURE_BESIDE} is taken without being named);\n"
    "  2. a URL of such a folder or of an archive holding it (.tar.gz, .tar.xz, .tar.bz2,\n"
    "     .tar, .zip), file:// included: -DTARVEL_SCRIPTURE_URL=<url>;\n"
    "  3. a connection to the internet: with neither of these the build downloads them from\n"
    "     ${TARVEL_SCRIPTURE_PINNED_URL}\n"
    "Fetched files are checked against their sums in tools/scripture.sha256 and kept in the "
    "build folder for the next build.")
endfunction()

# Downloads URL to FILE; on failure sets ERROR_VAR to curl's message, else to "".
function(tarvel_scripture_download url file error_var)
  file(DOWNLOAD "${url}" "${file}" STATUS status TLS_VERIFY ON
       INACTIVITY_TIMEOUT 60 TIMEOUT 900)
  list(GET status 0 code)
  if(code EQUAL 0)
    set(${error_var} "" PARENT_SCOPE)
  else()
    list(GET status 1 text)
    set(${error_var} "${url}: ${text}" PARENT_SCOPE)
  endif()
endfunction()

# Puts the files of an archive at ARCHIVE into STAGE. Only the 78 named entries are
# extracted, and only when each is listed once as a plain file below the archive's root:
# extraction writes wherever an entry's path points, so nothing else in the archive is
# trusted to be harmless.
function(tarvel_scripture_unpack archive stage names error_var)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${archive}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE list_error RESULT_VARIABLE rc)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tvf "${archive}"
                  OUTPUT_VARIABLE verbose ERROR_QUIET)
  if(NOT rc EQUAL 0)
    string(STRIP "${list_error}" list_error)
    set(${error_var} "the archive cannot be read: ${list_error}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" entries "${listing}")
  string(REPLACE ";" "\\;" verbose "${verbose}")
  string(REPLACE "\n" ";" verbose_lines "${verbose}")

  # The folder holding the first file; the repository's own archive has it under parsed/.
  list(GET names 0 first)
  set(folders)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "/+$" "" entry "${entry}")
    get_filename_component(base "${entry}" NAME)
    if(base STREQUAL first)
      get_filename_component(folder "${entry}" DIRECTORY)
      if(folder STREQUAL "")
        set(folder "<root>")
      endif()
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  list(LENGTH folders count)
  if(count GREATER 1)
    set(parsed ${folders})
    list(FILTER parsed INCLUDE REGEX "(^|/)parsed$")
    list(LENGTH parsed count)
    if(count EQUAL 1)
      set(folders ${parsed})
    else()
      set(${error_var} "the archive holds ${first} in more than one folder" PARENT_SCOPE)
      return()
    endif()
  elseif(count EQUAL 0)
    set(${error_var} "the archive holds no ${first}" PARENT_SCOPE)
    return()
  endif()
  set(prefix "${folders}")
  if(prefix STREQUAL "<root>")
    set(prefix "")
  endif()
  if(prefix MATCHES "^/|^[A-Za-z]:|\\\\|(^|/)\\.\\.(/|$)|[][*?]")
    set(${error_var} "the archive's files lie outside it or under an unsafe path: '${prefix}'"
        PARENT_SCOPE)
    return()
  endif()
  if(NOT prefix STREQUAL "")
    string(APPEND prefix "/")
  endif()

  set(patterns)
  foreach(name IN LISTS names)
    set(entry "${prefix}${name}")
    string(REGEX REPLACE "([][+.*()^$?|\\{}])" "\\\\\\1" entry_regex "${entry}")
    set(listed ${entries})
    list(FILTER listed INCLUDE REGEX "^${entry_regex}$")
    set(plain ${verbose_lines})
    list(FILTER plain INCLUDE REGEX "^-.* ${entry_regex}$")
    list(LENGTH listed times)
    list(LENGTH plain plain_times)
    if(times EQUAL 0)
      set(${error_var} "the archive lacks ${name} (looked for ${entry})" PARENT_SCOPE)
      return()
    elseif(NOT times EQUAL 1 OR NOT plain_times EQUAL 1)
      set(${error_var} "${name} in the archive is not one plain file" PARENT_SCOPE)
      return()
    endif()
    list(APPEND patterns "${entry}")
  endforeach()

  file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${stage}/unpacked" PATTERNS ${patterns})
  foreach(name IN LISTS names)
    file(RENAME "${stage}/unpacked/${prefix}${name}" "${stage}/${name}")
  endforeach()
  file(REMOVE_RECURSE "${stage}/unpacked" "${archive}")
  set(${error_var} "" PARENT_SCOPE)
endfunction()

# tarvel_scripture_fetch(URL CACHE SUMS_FILE ERROR_VAR): fills the folder CACHE with the
# files from URL, a folder (each file URL/<name>) or an archive. Files are gathered in
# CACHE.partial and checked there; a file that fails its sum stops the build by name and
# nothing of the fetch is kept. A source that cannot be reached sets ERROR_VAR.
function(tarvel_scripture_fetch url cache sums_file error_var)
  tarvel_scripture_sums("${sums_file}" names sums)
  set(stage "${cache}.partial")
  file(REMOVE_RECURSE "${stage}")
  file(MAKE_DIRECTORY "${stage}")

  if(url MATCHES "\\.(tar\\.gz|tgz|tar\\.xz|txz|tar\\.bz2|tbz2|tar|zip)$")
    set(archive "${stage}/archive.${CMAKE_MATCH_1}")
    message(STATUS "Fetching ${TARVEL_DATA_WHAT} from ${url}")
    tarvel_scripture_download("${url}" "${archive}" error)
    if(error STREQUAL "")
      tarvel_scripture_unpack("${archive}" "${stage}" "${names}" unpack_error)
      if(NOT unpack_error STREQUAL "")
        file(REMOVE_RECURSE "${stage}")
        tarvel_data_title(title)
        message(FATAL_ERROR "${title} from ${url} ${TARVEL_DATA_IS} refused: ${unpack_error}.")
      endif()
    endif()
  else()
    if(NOT url MATCHES "/$")
      string(APPEND url "/")
    endif()
    message(STATUS "Fetching ${TARVEL_DATA_WHAT} from ${url}")
    set(error "")
    foreach(name IN LISTS names)
      tarvel_scripture_download("${url}${name}" "${stage}/${name}" error)
      if(NOT error STREQUAL "")
        break()
      endif()
    endforeach()
  endif()
  if(NOT error STREQUAL "")
    file(REMOVE_RECURSE "${stage}")
    set(${error_var} "${error}" PARENT_SCOPE)
    return()
  endif()

  tarvel_scripture_bad_files("${stage}" "${sums_file}" bad)
  if(bad)
    file(REMOVE_RECURSE "${stage}")
    list(JOIN bad ", " bad)
    tarvel_data_title(title)
    message(FATAL_ERROR
      "${title} from ${url} ${TARVEL_DATA_IS} refused: these files do not match their "
      "SHA-256 sums in ${sums_file}: ${bad}.\n"
      "Nothing of it was kept; give a source holding the files of ${TARVEL_DATA_SOURCE}.")
  endif()

  # Only checked files reach the cache, which is checked again before every use.
  file(MAKE_DIRECTORY "${cache}")
  foreach(name IN LISTS names)
    file(RENAME "${stage}/${name}" "${cache}/${name}")
  endforeach()
  file(REMOVE_RECURSE "${stage}")
  set(${error_var} "" PARENT_SCOPE)
endfunction()

# tarvel_scripture_folder(OUT_VAR): the folder the generator reads, tried in this order:
#   TARVEL_SCRIPTURE_DIR if set, else TARVEL_SCRIPTURE_BESIDE if it is a folder;
#   the files kept from an earlier fetch in TARVEL_SCRIPTURE_CACHE, when all pass their sums;
#   TARVEL_SCRIPTURE_URL if set, else TARVEL_SCRIPTURE_PINNED_URL.
# TARVEL_SCRIPTURE_SUMS names the sums file.
function(tarvel_scripture_folder out_var)
  if(NOT TARVEL_SCRIPTURE_DIR STREQUAL "")
    if(NOT IS_DIRECTORY "${TARVEL_SCRIPTURE_DIR}")
      cmake_language(CALL ${TARVEL_DATA_MISSING}
        "${TARVEL_DATA_DIR_OPTION} is '${TARVEL_SCRIPTURE_DIR}', which is not a folder.")
    endif()
    set(${out_var} "${TARVEL_SCRIPTURE_DIR}" PARENT_SCOPE)
    return()
  endif()
  if(IS_DIRECTORY "${TARVEL_SCRIPTURE_BESIDE}")
    set(${out_var} "${TARVEL_SCRIPTURE_BESIDE}" PARENT_SCOPE)
    return()
  endif()

  set(cache "${TARVEL_SCRIPTURE_CACHE}")
  if(IS_DIRECTORY "${cache}")
    tarvel_scripture_bad_files("${cache}" "${TARVEL_SCRIPTURE_SUMS}" bad)
    if(NOT bad)
      set(${out_var} "${cache}" PARENT_SCOPE)
      return()
    endif()
    file(REMOVE_RECURSE "${cache}")
  endif()

  set(url "${TARVEL_SCRIPTURE_URL}")
  if(url STREQUAL "")
    set(url "${TARVEL_SCRIPTURE_PINNED_URL}")
  elseif(IS_ABSOLUTE "${url}")
    set(url "file://${url}")
  endif()
  if(url STREQUAL "")
    # Data without a download of its own.
    cmake_language(CALL ${TARVEL_DATA_MISSING}
      "no folder was named, none lies beside the project, and no URL was named.")
  endif()
  tarvel_scripture_fetch("${url}" "${cache}" "${TARVEL_SCRIPTURE_SUMS}" error)
  if(NOT error STREQUAL "")
    if(TARVEL_SCRIPTURE_URL STREQUAL "")
      cmake_language(CALL ${TARVEL_DATA_MISSING}
        "no folder was named, none lies beside the project, no URL was named, and the "
        "download failed: ${error}")
    else()
      cmake_language(CALL ${TARVEL_DATA_MISSING} "the URL named cannot be fetched: ${error}")
    endif()
  endif()
  set(${out_var} "${cache}" PARENT_SCOPE)
endfunction()
