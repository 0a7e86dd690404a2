# `cmake --install` lays the client out as a desktop program: the executable,
# its icon and an entry in the applications menu. CPack makes a .deb of it:
#   cmake --build build/test --target package   (or: cd build/test && cpack -G DEB)
# Installed, the program's folder is not the user's to write: its settings then
# live in $XDG_CONFIG_HOME/qarn/QARN.ini (see AppPath::settingsFolder).
include(GNUInstallDirs)

install(TARGETS qarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/qarn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/qarn.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qarn)
set(CPACK_PACKAGE_VENDOR "QARN")
set(CPACK_PACKAGE_CONTACT "QARN client team <qarn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tray client for the web office system, with a screen-capture tool")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries it links come from dpkg-shlibdeps; Qt's plug-ins (the X11
# platform, image formats for Save As) and the Chinese font are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
include(CPack)
