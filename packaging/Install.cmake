# Installing like a Debian game: the game and its two tools in games/ (/usr/games in the package),
# its assets (the committed ones and those the build generates, merged into one folder) in
# share/ghostridge/assets, where the game looks relative to its own binary, a desktop entry, the
# icon, AppStream metainfo, a manual page per program made from its --help text, and the
# copyright file and changelog in share/doc/ghostridge. `cpack -G DEB` packages it;
# scripts/package-check builds the package from an existing tree and runs lintian on it.
include(GNUInstallDirs)
set(GHOSTRIDGE_INSTALL_GAMESDIR games CACHE STRING
    "Folder of the installed programs under the prefix: games as Debian has it, bin for a home install")

set(GR_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(GR_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(GR_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/ghostridge)

install(TARGETS ghostridge ghostridge-replay ghostridge-autopilot RUNTIME DESTINATION ${GHOSTRIDGE_INSTALL_GAMESDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ghostridge/assets)
install(DIRECTORY ${GHOSTRIDGE_GENERATED_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ghostridge/assets)
install(FILES ${GR_PACKAGING}/ghostridge.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GHOSTRIDGE_GENERATED_ASSETS}/UI/AppIcon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME ghostridge.png)
install(FILES ${GR_PACKAGING}/org.example.ghostridge.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${GR_PACKAGING}/debian/copyright DESTINATION ${GR_DOCDIR})

# Manual pages from each program's --help, and the changelog, compressed as Debian installs them
# (gzip -n: no name or time inside, so a rebuild gives the same bytes).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(GR_CHANGELOG ${GR_PACKAGING}/debian/changelog)
function(gr_manpage target name section summary)
  cmake_parse_arguments(M "" "DESCRIPTION" "SEE_ALSO" ${ARGN})
  set(page ${GR_PACKAGING_OUT}/${name}.${section})
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/gen-manpage --program $<TARGET_FILE:${target}>
            --name ${name} --section ${section} --summary ${summary} --changelog ${GR_CHANGELOG}
            "--description=${M_DESCRIPTION}" --see-also ${M_SEE_ALSO} --out ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${target} ${CMAKE_SOURCE_DIR}/scripts/gen-manpage ${GR_CHANGELOG}
    COMMENT "Manual page ${name}(${section}) from ${name} --help"
    VERBATIM)
  set(GR_MANPAGES ${GR_MANPAGES} ${page}.gz PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
gr_manpage(ghostridge ghostridge 6 "side-view physics racing against the ghost of your best run"
  DESCRIPTION "Ghost Ridge is a single-player 2.5D physics racing game: drive a car over hilly tracks seen from the side, collect the three stars of each level, reach the finish before the medal times and race the ghost of your best run. Without options it opens the main menu in a window. Settings, progress, replays and the log are kept in $XDG_DATA_HOME/ghostridge (by default ~/.local/share/ghostridge) unless --data-dir names another folder. Warnings and errors are printed, and the developer lines go to ghostridge.log there (and are printed too with --verbose)."
  SEE_ALSO "ghostridge-replay(1)" "ghostridge-autopilot(1)")
gr_manpage(ghostridge-replay ghostridge-replay 1 "print and write Ghost Ridge replay files"
  DESCRIPTION "" SEE_ALSO "ghostridge(6)")
gr_manpage(ghostridge-autopilot ghostridge-autopilot 1 "search a Ghost Ridge level for a fast three-star run"
  DESCRIPTION "" SEE_ALSO "ghostridge(6)" "ghostridge-replay(1)")
add_custom_command(
  OUTPUT ${GR_PACKAGING_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${GR_CHANGELOG} ${GR_PACKAGING_OUT}/changelog
  COMMAND gzip -9nf ${GR_PACKAGING_OUT}/changelog
  DEPENDS ${GR_CHANGELOG}
  COMMENT "Packaging changelog"
  VERBATIM)
add_custom_target(gr_packaging_docs ALL DEPENDS ${GR_MANPAGES} ${GR_PACKAGING_OUT}/changelog.gz)
install(FILES ${GR_PACKAGING_OUT}/changelog.gz DESTINATION ${GR_DOCDIR})

set(CPACK_PACKAGE_NAME ghostridge)
set(CPACK_PACKAGE_VENDOR "The Ghost Ridge developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-view physics racing against the ghost of your best run")
# The extended description: lines of at most 79 characters, and no apostrophes (CPack writes them
# as "&apos;").
set(CPACK_PACKAGE_DESCRIPTION_FILE ${GR_PACKAGING}/debian/description.txt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Ghost Ridge developers <ghostridge@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the binaries link (SDL2, libepoxy, Bullet, OpenAL, vorbisfile ...) are found
# by dpkg-shlibdeps; the font is read at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_STRIP_FILES ON)
include(CPack)
