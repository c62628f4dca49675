# What `cmake --install` (and the package) puts where, in the GNU install directories:
#   bin/                          quillmark, quillmark-doc, quillmark-regsvr
#   libexec/                      quillmark-doc, the documentation engine that bin's quillmark-doc
#                                 starts for document, declarations and diff
#   lib/quillmark/                libmorvida.so, libtessavel.so, libqm_com.so, libqm_shell.so,
#                                 libqm_registry.so; morvida.tlb and pennacor.tlb beside the
#                                 libraries they describe
#   share/quillmark/              typelib/, fonts/, manual/ (data/CMakeLists.txt)
#   share/applications/, share/icons/hicolor/, share/man/man1/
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
install(FILES "${PROJECT_SOURCE_DIR}/docs/man/quillmark.1" "${PROJECT_SOURCE_DIR}/docs/man/quillmark-doc.1"
              "${PROJECT_SOURCE_DIR}/docs/man/quillmark-regsvr.1"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
