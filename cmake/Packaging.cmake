# A Debian package of the program, its desktop entry, metainfo and icons:
# cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palvero)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Palvero")
set(CPACK_PACKAGE_CONTACT "Palvero <palvero@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for texts shown page by page")
set(CPACK_PACKAGE_DESCRIPTION
    "Palvero prepares texts that a display system shows page by page: eight\n\
lines of at most 20 characters, closed by a separator line. It keeps the\n\
text laid out while the operator types, repairs the layout on request,\n\
saves and opens page text files and writes set files.\n\
The user interface is in Polish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the scan of the program; the scan cannot see what
# Qt loads at run time: the SVG plugins for the pictures, and the fonts whose
# metrics the page width rests on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation | fonts-liberation2")
# Polish texts on Qt's own buttons and dialogs, and the Polish dictionary
# the spelling check reads (the library itself comes from the scan).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, hunspell-pl")

include(CPack)
