# The installed files beside the programs (manual page, AppStream metadata) and a
# Debian package of everything installed: `cpack -G DEB` in the build folder, or
# `tools/setup.sh package`.  The package's dependencies are computed from the
# binaries' shared libraries by dpkg-shlibdeps.

# Debian keeps manual pages compressed; re-made whenever the page changes.
set(QUILLET_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/quillet.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILLET_MAN_PAGE})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
file(ARCHIVE_CREATE OUTPUT ${PROJECT_BINARY_DIR}/man/quillet.1.gz PATHS ${QUILLET_MAN_PAGE}
     FORMAT raw COMPRESSION GZip)
install(FILES ${PROJECT_BINARY_DIR}/man/quillet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/io.github.quillet.Quillet.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillet developers <quillet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial terminal for boards that run BASIC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillet shows what a board sends over a serial line on an 80 x 24 VT-style\n\
screen with a 16-colour palette and a graphics layer that the board draws on.\n\
It offers XModem LOAD and SAVE, paced paste, logging, a select/copy view, a bell\n\
tone, DTR/RTS/break keys and a connect dialog that finds the serial ports.\n\
quillet-sim, a simulated board on a pseudo-terminal, comes with it.")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs the xcb platform plugin, which libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lrzsz, ser2net")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
