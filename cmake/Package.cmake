# The Debian package: `cpack -G DEB` in the build folder (scripts/package runs
# it) makes velmara-update_VERSION_ARCH.deb from the install above, its
# programs stripped, its Depends computed from the shared libraries they link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmara-update)
set(CPACK_PACKAGE_VERSION ${UPDATE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmara team")
set(CPACK_PACKAGE_CONTACT "The Velmara team <team@velmara.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "updater and installer of the Velmara ${UPDATE_VERSION} update")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmara Update brings an installed copy of the game Velmara up to
version ${UPDATE_VERSION}. The user locates the copy, and the update package
opens in the installer that comes with it, which checks the copy and applies
the update in one step. Both programs show themselves on the desktop (GTK 3)
or in a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
