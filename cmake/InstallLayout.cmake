# Where an install puts things (the GNU install directories) and the relative paths between them
# that the programs and libraries follow at run time, so that an installed prefix works wherever
# it is copied or moved. The build tree mirrors the data part of that layout in share/quillmark.
include(GNUInstallDirs)

# The component libraries (Morvida, Tessavel) and the shared layers under them are private to
# Quillmark; their type libraries lie beside them, where their registration points.
set(QUILLMARK_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/quillmark")
set(QUILLMARK_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/quillmark")

file(RELATIVE_PATH QUILLMARK_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/quillmark")
file(RELATIVE_PATH QUILLMARK_LIBRARIES_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/quillmark")

# The build tree's copy of the installed data folder, the last place a program looks.
set(QUILLMARK_BUILD_DATA_DIR "${PROJECT_BINARY_DIR}/share/quillmark")
