# The Debian package: what `cmake --install` puts under the GNU directories,
# with the package dependencies that dpkg-shlibdeps reads off the linked
# shared libraries.
set(CPACK_PACKAGE_NAME ballorum)
set(CPACK_PACKAGE_VENDOR "The Ballorum developers")
set(CPACK_PACKAGE_CONTACT "The Ballorum developers <ballorum@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voting program for a group sharing one data directory")
# The package's long description, after the summary line.
set(CPACK_PACKAGE_DESCRIPTION "Ballorum is a full-screen text-mode voting program for a group whose\n\
computers share one data directory, with no server: every workstation runs\n\
its own ballorum on the same data files, coordinating through byte-range\n\
locks. blalarm tells an account of its notices from a log-in script,\n\
blcheck checks a data directory and blreport exports its results.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
