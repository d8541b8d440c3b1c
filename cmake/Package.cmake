# The Debian package of the installed tree (cmake/Install.cmake), made by CPack from the build
# folder it is run in: scripts/package. CPack rather than debhelper because the package is made
# from the build CI has just tested, in seconds; debhelper would build the whole tree once more
# from a source package.

set(TALIX_PACKAGE_VERSION ${PROJECT_VERSION} CACHE STRING "Version of the Debian package")
set(TALIX_PACKAGE_NAME talix-shipping-details)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TALIX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${TALIX_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Talix ERP team <erp@talix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shipping Details report module of the Talix ERP, with its host")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The report module libRShippingDetails.so shows and prints the Shipping
Details document of an export invoice from the ERP's database. The package
holds the module, the host talix-host that loads it (its window opens the
report; --check tests the installation), the batch command shipping-details
(the same document as a PDF without a window) and talix-erp, which builds the
reference ERP database on SQLite or on a PostgreSQL server over ODBC.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries from the binaries themselves; the fonts the report lays out with (Arial is
# Liberation Sans, DejaVu the fallback); groupadd for the users' group.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TALIX_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, passwd")
# Qt's own dialogs in the user's language, and the driver of the production path (docs/production.md).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, odbc-postgresql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst
    ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

# The files Debian asks of every package: its copyright and its change log (compressed, without
# a time stamp, so the same sources give the same bytes).
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${TALIX_PACKAGE_NAME})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/package-files/changelog @ONLY)
file(REMOVE ${CMAKE_BINARY_DIR}/package-files/changelog.gz)
execute_process(COMMAND gzip -9n ${CMAKE_BINARY_DIR}/package-files/changelog COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/package-files/changelog.gz
    DESTINATION ${docdir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/NOTES.md DESTINATION ${docdir})

include(CPack)
