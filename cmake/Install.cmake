# Installs the game the way Debian's games are laid out, and packs it as a .deb:
#   cmake --build build                    first: installing builds nothing
#   cmake --install build --prefix DIR     the files below under DIR
#   (cd build && cpack -G DEB)             starwrack_VERSION_ARCH.deb, dependencies worked out
include(GNUInstallDirs)

# Installing never builds the whole tree (the tests and the benchmark are not installed): build
# first, then install or pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(STARWRACK_APP_ID "org.starwrack.starwrack")

install(TARGETS starwrack-installed RUNTIME DESTINATION games)
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/dist/${STARWRACK_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/dist/${STARWRACK_APP_ID}.metainfo.xml.in"
               "${CMAKE_CURRENT_BINARY_DIR}/dist/${STARWRACK_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/dist/${STARWRACK_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/dist/starwrack.6.in"
               "${CMAKE_CURRENT_BINARY_DIR}/dist/starwrack.6" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/dist/starwrack.6"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/assets/Icons/starwrack-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME starwrack.png)
endforeach()

set(CPACK_PACKAGE_NAME starwrack)
set(CPACK_PACKAGE_VENDOR "The STARWRACK developers")
set(CPACK_PACKAGE_CONTACT "The STARWRACK developers <starwrack@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter in a field of drifting, spinning comets")
set(CPACK_PACKAGE_DESCRIPTION
    "Fly a small ship over a field of drifting, spinning comets and shoot them to splinters;\n\
collect shield boosts and weapon upgrades. A game is three waves, and a good score earns a\n\
place in the ten-place high-score table.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the libraries the executable links and names their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# OpenGL is not linked: SDL loads the GL library of the system when the window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_GENERATOR DEB)
include(CPack)
