# The Debian package: what `cmake --install` puts under the GNU directories,
# with the package dependencies that dpkg-shlibdeps reads off the linked
# shared libraries.
set(CPACK_PACKAGE_NAME ballorum)
set(CPACK_PACKAGE_VENDOR "The Ballorum developers")
# A packager names a real address with -DCPACK_PACKAGE_CONTACT=...
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "The Ballorum developers <ballorum@localhost>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voting program for a group sharing one data directory")
# The package's long description, after the summary line.
set(CPACK_PACKAGE_DESCRIPTION "Ballorum is a full-screen text-mode voting program for a group whose\n\
computers share one data directory, with no server: every workstation runs\n\
its own ballorum on the same data files, coordinating through byte-range\n\
locks. blalarm tells an account of its notices from a log-in script,\n\
blcheck checks a data directory, blreport exports its results and bldemo\n\
makes a demo group to try the program on.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Debian revision of the package: its version is the project's, then this.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(BL_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# The copyright file (machine-readable, its licence text taken from LICENSE)
# and the compressed Debian changelog go into the package only: cpack sets
# BALLORUM_DEBIAN_PACKAGE for its staging install, `cmake --install` does not.
set(license_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${license_file})
file(READ ${license_file} license)
string(FIND "${license}" "Permission is hereby granted" notice)
if(notice LESS 0)
  message(FATAL_ERROR "LICENSE holds no MIT permission notice for the copyright file")
endif()
string(SUBSTRING "${license}" ${notice} -1 license)
string(STRIP "${license}" license)
# Each line indented by one space, an empty line written as " .".
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " BL_DEB_LICENSE_TEXT " ${license}")
set(deb_docs ${PROJECT_BINARY_DIR}/debian)
configure_file(cmake/debian/copyright.in ${deb_docs}/copyright @ONLY)
configure_file(cmake/debian/changelog.in ${deb_docs}/changelog @ONLY)

set(deb_doc_files ${deb_docs}/copyright)
find_program(GZIP gzip)
if(GZIP)
  add_custom_command(OUTPUT ${deb_docs}/changelog.Debian.gz
                     COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$3\"" sh ${GZIP} ${deb_docs}/changelog
                             ${deb_docs}/changelog.Debian.gz
                     DEPENDS ${deb_docs}/changelog VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${deb_docs}/changelog.Debian.gz)
  list(APPEND deb_doc_files ${deb_docs}/changelog.Debian.gz)
else()
  message(WARNING "gzip not found: the package goes without its Debian changelog")
endif()
list(JOIN deb_doc_files "\" \"" deb_doc_files)
install(CODE "if(BALLORUM_DEBIAN_PACKAGE)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\" TYPE FILE
       FILES \"${deb_doc_files}\")
endif()")
set(CPACK_CUSTOM_INSTALL_VARIABLES BALLORUM_DEBIAN_PACKAGE=ON)
set(CPACK_GENERATOR DEB)
include(CPack)
