# What `cmake --install` (and the package) puts where, in the GNU install directories:
#   bin/                          quillmark, quillmark-doc, quillmark-regsvr
#   libexec/                      quillmark-doc, the documentation engine that bin's quillmark-doc
#                                 starts for document, declarations and diff
#   lib/quillmark/                libmorvida.so, libtessavel.so, libqm_com.so, libqm_shell.so,
#                                 libqm_registry.so; morvida.tlb and pennacor.tlb beside the
#                                 libraries they describe
#   share/quillmark/              typelib/, fonts/, manual/ (data/CMakeLists.txt; manual/ links to
#                                 share/doc/quillmark/manual)
#   share/applications/, share/icons/hicolor/ (PNGs and the scalable SVG), share/metainfo/,
#   share/man/man1/ (gzipped), share/bash-completion/completions/quillmark-doc,
#   share/doc/quillmark/ (copyright, changelog.gz, manual/), share/doc-base/ (the manual's entry)
# The RUNPATHs are relative ($ORIGIN), so an installed prefix can be copied or moved whole.

set(qm_programs quillmark quillmark-doc quillmark-regsvr)
# Beside bin (InstallLayout.cmake checks), so the programs' relative paths are its own too.
set(qm_engine_program quillmark-doc-engine)
set(qm_component_libraries morvida tessavel qm_com qm_shell qm_registry)

set_target_properties(${qm_programs} ${qm_engine_program} PROPERTIES INSTALL_RPATH "$ORIGIN/${QUILLMARK_LIBRARIES_FROM_PROGRAM}")
set_target_properties(${qm_component_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${qm_programs} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS ${qm_engine_program} RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}")
install(TARGETS ${qm_component_libraries} LIBRARY DESTINATION "${QUILLMARK_INSTALL_LIBDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/errortrace/morvida.tlb" "${PROJECT_SOURCE_DIR}/linklabel/pennacor.tlb"
        DESTINATION "${QUILLMARK_INSTALL_LIBDIR}")

install(FILES "${PROJECT_SOURCE_DIR}/data/desktop/quillmark.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${QUILLMARK_BUILD_ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
include(cmake/Release.cmake)
install(FILES "${QUILLMARK_METAINFO_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES ${QUILLMARK_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/data/completion/quillmark-doc"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${QUILLMARK_RELEASE_DIR}/changelog.gz"
        DESTINATION "${QUILLMARK_INSTALL_DOCDIR}")

# doc-base lists the manual (data/CMakeLists.txt installs it) for documentation browsers.
set(QUILLMARK_FULL_MANUAL_DIR "${CMAKE_INSTALL_PREFIX}/${QUILLMARK_INSTALL_DOCDIR}/manual")
configure_file("${PROJECT_SOURCE_DIR}/packaging/quillmark.doc-base.in" "${QUILLMARK_RELEASE_DIR}/quillmark.quillmark-manual" @ONLY)
install(FILES "${QUILLMARK_RELEASE_DIR}/quillmark.quillmark-manual" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc-base")
