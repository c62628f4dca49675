# The Debian package: `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (tools/package.sh does it all, with Debian's hardening flags). The dependencies on shared
# libraries come from dpkg-shlibdeps, which finds our private ones through their $ORIGIN
# RUNPATHs; the fonts that the Windows font names resolve to are declared here, as nothing links
# them.
set(CPACK_PACKAGE_NAME "quillmark")
set(CPACK_PACKAGE_VENDOR "Ferrowick")
set(CPACK_PACKAGE_CONTACT "${QUILLMARK_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "documents COM type libraries and ActiveX controls")
# The long description, after the summary line: CPack indents each line as the control file
# wants; Debian asks for lines of at most 80 characters, " ." for a blank one, and no other line
# that begins with a dot.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmark reads type libraries (.tlb and .olb files, and the TYPELIB
resources of .dll, .ocx and .exe files) and writes a formatted reference of
their enumerations, records and classes, every member as a Basic-style
declaration: previewed, printed, or exported to PDF, RTF, HTML or text.
.
quillmark-doc does the same without a screen, and compares two builds of a
library to show what changed and what breaks compiled clients.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "quillmark")
# Stripping is left to the debug-symbol split below, which strips what it copies out.
set(CPACK_STRIP_FILES OFF)
set(CPACK_GENERATOR "DEB")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ferrowick.example/quillmark")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-comic-neue, fonts-dejavu-core")
# Help opens the manual with the desktop's handler; reading type libraries needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# What opens the exports (PDF, RTF, HTML), prints, and runs the documented libraries' own
# programs; Quillmark works without any of them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "evince | pdf-viewer, libreoffice-writer, chromium | firefox-esr | www-browser, cups, wine")
# The symbols that stripping takes out, kept apart in quillmark-dbgsym_VERSION_ARCH.ddeb; the
# stripping also drops the compiler's .comment section.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_OBJCOPY_EXECUTABLE "${PROJECT_SOURCE_DIR}/packaging/objcopy-strip-comment")
# On purge, the machine-wide registry hive goes too.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
