# The one version of Quillmark. project() takes it, and from there the programs (caption, about
# box, error reports), the man pages and the package.
#
# -DQUILLMARK_VERSION=X.Y.Z builds another version for that one configure (a release candidate,
# a distribution's own number): it is dropped from the cache at once, so the next configure of the
# same build folder is back at this file's version unless it is given again.
set(QUILLMARK_PROJECT_VERSION 0.1.0)

if(DEFINED QUILLMARK_VERSION)
  if(NOT QUILLMARK_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    unset(QUILLMARK_VERSION CACHE)
    message(FATAL_ERROR "QUILLMARK_VERSION must be three numbers joined by dots, such as 1.3.42")
  endif()
  set(QUILLMARK_PROJECT_VERSION "${QUILLMARK_VERSION}")
  message(STATUS "Quillmark version ${QUILLMARK_VERSION}, for this configure only")
  unset(QUILLMARK_VERSION CACHE)
  unset(QUILLMARK_VERSION)
endif()

# CPack's own variable would give the package a number the programs do not carry, and stay.
if(DEFINED CACHE{CPACK_PACKAGE_VERSION})
  message(WARNING "CPACK_PACKAGE_VERSION is ignored: the package carries the program's version. "
                  "Give -DQUILLMARK_VERSION=X.Y.Z for a build of another version.")
  unset(CPACK_PACKAGE_VERSION CACHE)
endif()
