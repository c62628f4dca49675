# The Debian package: `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (tools/package.sh does it all). The dependencies on shared libraries come from dpkg-shlibdeps,
# which finds our private ones through their $ORIGIN RUNPATHs; the fonts that the Windows font
# names resolve to are declared here, as nothing links them.
set(CPACK_PACKAGE_NAME "quillmark")
set(CPACK_PACKAGE_VENDOR "Ferrowick")
set(CPACK_PACKAGE_CONTACT "Quillmark developers <quillmark@ferrowick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "documents COM type libraries and ActiveX controls")
# One string: CPack would join several with ";".
set(CPACK_PACKAGE_DESCRIPTION "Quillmark reads type libraries (.tlb, .olb, and the TYPELIB \
resources of .dll, .ocx and .exe files) and writes a formatted reference of their enumerations, \
records and classes, every member as a Basic-style declaration: previewed, printed, or exported \
to PDF, RTF, HTML or text. quillmark-doc does the same without a screen.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "quillmark")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-comic-neue, fonts-dejavu-core")
# Help opens the manual with the desktop's handler; reading type libraries needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
