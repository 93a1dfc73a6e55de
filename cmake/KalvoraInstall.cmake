# What `cmake --install` puts in place besides the program (src/app installs
# the program and its Languages and Help folders): the launcher, the icon in
# the hicolor theme and the AppStream description; and the Debian package
# that CPack makes of it all (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

set(KALVORA_APP_ID com.brenmoor.Kalvora)
set(desktop_dir ${PROJECT_SOURCE_DIR}/desktop)

install(FILES ${desktop_dir}/${KALVORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${desktop_dir}/${KALVORA_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/${KALVORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${KALVORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_dir}/icons/${KALVORA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${desktop_dir}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvora)
set(CPACK_PACKAGE_VENDOR Brenmoor)
set(CPACK_PACKAGE_CONTACT Brenmoor)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "business manager for a small photo studio")
set(CPACK_PACKAGE_DESCRIPTION
  "Customers, orders with priced order lines, invoices, each order's photo and video files\n"
  "with thumbnails, expenditures, reports and charts, in one window. The database lives on a\n"
  "server embedded in the program, and several workstations can share one on a PostgreSQL server.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the program links come from dpkg-shlibdeps; these are the
# ones it loads while running: Qt's window system plugins and SVG icons,
# FreeImage (dlopen), and an icon theme for the file type icons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libfreeimage3, adwaita-icon-theme")
# Video poster frames, opening the help page and mail in the desktop's
# programs, and the Tahoma of the printouts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpegthumbnailer, xdg-utils, fonts-wine")
include(CPack)
