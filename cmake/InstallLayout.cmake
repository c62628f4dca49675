# Where an install puts things (the GNU install directories) and the relative paths between them
# that the programs and libraries follow at run time, so that an installed prefix works wherever
# it is copied or moved. The build tree mirrors the data part of that layout in share/quillmark.
include(GNUInstallDirs)

# The component libraries (Morvida, Tessavel) and the shared layers under them are private to
# Quillmark; their type libraries lie beside them, where their registration points.
set(QUILLMARK_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/quillmark")
set(QUILLMARK_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quillmark")
# The package's own name, lower case, as Debian's share/doc/PACKAGE (GNUInstallDirs would take the
# project's "Quillmark").
set(QUILLMARK_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmark")

file(RELATIVE_PATH QUILLMARK_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quillmark")
file(RELATIVE_PATH QUILLMARK_LIBRARIES_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/quillmark")

# The build tree's copy of the installed data folder, the last place a program looks.
set(QUILLMARK_BUILD_DATA_DIR "${PROJECT_BINARY_DIR}/share/quillmark")

# The documentation engine of quillmark-doc lies in the libexec folder under the program's own
# name. It finds its libraries and data by the programs' relative paths, so the libexec folder
# must be the programs' folder's sibling (as bin and libexec are by default).
file(RELATIVE_PATH QUILLMARK_ENGINE_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/quillmark-doc")
file(RELATIVE_PATH qm_data_from_engine "${CMAKE_INSTALL_FULL_LIBEXECDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/quillmark")
file(RELATIVE_PATH qm_libraries_from_engine "${CMAKE_INSTALL_FULL_LIBEXECDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/quillmark")
if(NOT qm_data_from_engine STREQUAL QUILLMARK_DATA_FROM_PROGRAM
   OR NOT qm_libraries_from_engine STREQUAL QUILLMARK_LIBRARIES_FROM_PROGRAM
   OR CMAKE_INSTALL_FULL_LIBEXECDIR STREQUAL CMAKE_INSTALL_FULL_BINDIR)
  message(FATAL_ERROR "CMAKE_INSTALL_LIBEXECDIR (${CMAKE_INSTALL_FULL_LIBEXECDIR}) must be a folder beside "
                      "CMAKE_INSTALL_BINDIR (${CMAKE_INSTALL_FULL_BINDIR}), as libexec is beside bin")
endif()
