# Installs the game the way Debian's games are laid out, and packs it as a .deb:
#   cmake --build build                    first: installing builds nothing
#   cmake --install build --prefix DIR     the files below under DIR
#   (cd build && cpack -G DEB)             starwrack_VERSION_ARCH.deb, dependencies worked out
# The version and release day come from dist/changelog (cmake/Release.cmake).
include(GNUInstallDirs)

# Installing never builds the whole tree (the tests and the benchmark are not installed): build
# first, then install or pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# Who answers for the game: the package's maintainer, the copyright file's contact.
set(STARWRACK_MAINTAINER "The STARWRACK developers <developers@starwrack.org>")

find_program(STARWRACK_GZIP gzip REQUIRED)
# Compresses a generated file the way Debian wants documentation and manual pages: best
# compression, and no name or time stamp in the header, so the same file gives the same bytes.
function(starwrack_gzip input output)
  execute_process(COMMAND "${STARWRACK_GZIP}" -9n -c "${input}" OUTPUT_FILE "${output}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${input}")
  endif()
endfunction()

set(dist_in "${CMAKE_CURRENT_SOURCE_DIR}/dist")
set(dist_out "${CMAKE_CURRENT_BINARY_DIR}/dist")

# The executable and the desktop entry that starts it: where they go depends on the prefix, known
# only when installing (cmake/InstallGame.cmake).
install(CODE "
  set(STARWRACK_EXECUTABLE \"$<TARGET_FILE:starwrack-installed>\")
  set(STARWRACK_DESKTOP_IN \"${dist_in}/${STARWRACK_APP_ID}.desktop.in\")
  set(STARWRACK_DESKTOP_OUT \"${dist_out}/desktop\")
  set(STARWRACK_APP_ID \"${STARWRACK_APP_ID}\")
  set(STARWRACK_STRIP \"${CMAKE_STRIP}\")")
install(SCRIPT "${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallGame.cmake")

configure_file("${dist_in}/${STARWRACK_APP_ID}.metainfo.xml.in"
               "${dist_out}/${STARWRACK_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${dist_out}/${STARWRACK_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
configure_file("${dist_in}/starwrack.6.in" "${dist_out}/starwrack.6" @ONLY)
starwrack_gzip("${dist_out}/starwrack.6" "${dist_out}/starwrack.6.gz")
install(FILES "${dist_out}/starwrack.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/assets/Icons/starwrack-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME starwrack.png)
endforeach()
# The release history and the licences, where Debian keeps a package's.
starwrack_gzip("${STARWRACK_CHANGELOG}" "${dist_out}/changelog.gz")
configure_file("${dist_in}/copyright.in" "${dist_out}/copyright" @ONLY)
install(FILES "${dist_out}/changelog.gz" "${dist_out}/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_PACKAGE_NAME starwrack)
set(CPACK_PACKAGE_VENDOR "The STARWRACK developers")
set(CPACK_PACKAGE_CONTACT "${STARWRACK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter in a field of drifting, spinning comets")
# Debian shows each line indented by one space; every line stays under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Fly a small ship over a field of drifting, spinning comets and shoot\n\
them to splinters; collect shield boosts and weapon upgrades. A game is\n\
three waves, and a good score earns a place in the ten-place high-score\n\
table.")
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
