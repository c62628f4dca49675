# The files that carry the version besides the programs, made at configure time from the
# project()'s version into ${QUILLMARK_RELEASE_DIR}: the man pages (gzipped, as Debian installs
# them), the changelog (gzipped) and the AppStream metainfo, whose release is the changelog's top
# entry.
# Who answers for the package and the changelog entries made here.
set(QUILLMARK_CONTACT "Quillmark developers <quillmark@ferrowick.invalid>")
set(QUILLMARK_RELEASE_DIR "${PROJECT_BINARY_DIR}/release")
file(MAKE_DIRECTORY "${QUILLMARK_RELEASE_DIR}")

# gzip -n leaves out the file's name and time, so the same source gives the same bytes.
function(qm_gzip source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source} (${status})")
  endif()
endfunction()

# The changelog's top entry: "quillmark (VERSION) ..." and its trailer line's RFC 5322 date.
set(qm_changelog_source "${PROJECT_SOURCE_DIR}/packaging/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${qm_changelog_source}")
file(READ "${qm_changelog_source}" qm_changelog)
string(REGEX MATCH "^quillmark \\(([^)]+)\\)" qm_heading "${qm_changelog}")
set(qm_changelog_version "${CMAKE_MATCH_1}")
# REGEX MATCH finds the first trailer: the top entry's.
string(REGEX MATCH "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) " qm_trailer "${qm_changelog}")
if(NOT qm_heading OR NOT qm_trailer)
  message(FATAL_ERROR "${qm_changelog_source} does not begin with an entry of the Debian changelog format")
endif()
set(qm_release_day "${CMAKE_MATCH_1}")
set(qm_release_month_name "${CMAKE_MATCH_2}")
set(qm_release_year "${CMAKE_MATCH_3}")

if(NOT qm_changelog_version STREQUAL PROJECT_VERSION)
  # A build of another version (QUILLMARK_VERSION) gets an entry of its own on top, dated now
  # (or at SOURCE_DATE_EPOCH, which string(TIMESTAMP) follows).
  string(TIMESTAMP qm_now "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(TIMESTAMP qm_release_day "%d" UTC)
  string(TIMESTAMP qm_release_month_name "%b" UTC)
  string(TIMESTAMP qm_release_year "%Y" UTC)
  string(PREPEND qm_changelog "quillmark (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Built as version ${PROJECT_VERSION} from the source of ${qm_changelog_version}.\n\n"
         " -- ${QUILLMARK_CONTACT}  ${qm_now}\n\n")
endif()
file(WRITE "${QUILLMARK_RELEASE_DIR}/changelog" "${qm_changelog}")
qm_gzip("${QUILLMARK_RELEASE_DIR}/changelog" "${QUILLMARK_RELEASE_DIR}/changelog.gz")

set(qm_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND qm_months "${qm_release_month_name}" qm_month_index)
math(EXPR qm_month "${qm_month_index} + 1")
if(qm_month_index LESS 0)
  message(FATAL_ERROR "${qm_changelog_source}: no month '${qm_release_month_name}' in the top entry's date")
endif()
string(LENGTH "${qm_release_day}" qm_day_length)
if(qm_day_length EQUAL 1)
  string(PREPEND qm_release_day 0)
endif()
if(qm_month LESS 10)
  string(PREPEND qm_month 0)
endif()
set(QUILLMARK_RELEASE_DATE "${qm_release_year}-${qm_month}-${qm_release_day}")

set(QUILLMARK_METAINFO_FILE "${QUILLMARK_RELEASE_DIR}/example.ferrowick.quillmark.metainfo.xml")
configure_file("${PROJECT_SOURCE_DIR}/data/metainfo/example.ferrowick.quillmark.metainfo.xml.in"
               "${QUILLMARK_METAINFO_FILE}" @ONLY)

# The man pages' examples and files name the installed paths.
set(QUILLMARK_FULL_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/quillmark")
set(QUILLMARK_FULL_LIBRARY_DIR "${CMAKE_INSTALL_FULL_LIBDIR}/quillmark")
set(QUILLMARK_FULL_ENGINE "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quillmark-doc")
set(QUILLMARK_MAN_PAGES)
foreach(page quillmark.1 quillmark-doc.1 quillmark-regsvr.1)
  configure_file("${PROJECT_SOURCE_DIR}/docs/man/${page}" "${QUILLMARK_RELEASE_DIR}/${page}" @ONLY)
  qm_gzip("${QUILLMARK_RELEASE_DIR}/${page}" "${QUILLMARK_RELEASE_DIR}/${page}.gz")
  list(APPEND QUILLMARK_MAN_PAGES "${QUILLMARK_RELEASE_DIR}/${page}.gz")
endforeach()
