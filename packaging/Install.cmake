# Installing like a desktop game: the program in bin/, its assets (the committed ones and those
# the build generates, merged into one folder) in share/ghostridge/assets, where the game looks
# relative to its own binary, plus a desktop entry and the icon. `cpack -G DEB` packages it.
include(GNUInstallDirs)
install(TARGETS ghostridge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The level editor's Calibrate runs the autopilot, which it finds beside the game.
install(TARGETS ghostridge-autopilot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ghostridge/assets)
install(DIRECTORY ${GHOSTRIDGE_GENERATED_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ghostridge/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ghostridge.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GHOSTRIDGE_GENERATED_ASSETS}/UI/AppIcon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ghostridge.png)

set(CPACK_PACKAGE_NAME ghostridge)
set(CPACK_PACKAGE_VENDOR "Ghost Ridge developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Side-view physics racing with stars, medals and ghost cars")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ghost Ridge developers <ghostridge@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the binary links (SDL2, libepoxy, Bullet, OpenAL, vorbisfile ...) are found
# by dpkg-shlibdeps; the font is read at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_STRIP_FILES ON)
include(CPack)
