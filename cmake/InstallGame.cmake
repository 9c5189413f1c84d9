# Part of `cmake --install` and of `cpack` (both run it with the prefix installed into as
# CMAKE_INSTALL_PREFIX): installs the executable where a player of that prefix can start it,
# and the desktop entry that starts it from there. Debian's PATH holds /usr/games and
# /usr/local/games, for users and for the menu alike, so there the game goes into games/ and the
# entry names the command. Any other prefix (~/.local) gets bin/, the folder of it that a user's
# PATH holds (~/.local/bin), and an entry naming the full path: Debian's ~/.profile puts
# ~/.local/bin on the session's PATH only when it existed at login, and the menu must start the
# game the day it is installed.
# cmake/Install.cmake sets STARWRACK_EXECUTABLE, STARWRACK_DESKTOP_IN, STARWRACK_DESKTOP_OUT,
# STARWRACK_APP_ID and STARWRACK_STRIP before this runs.
cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}/")
if(prefix STREQUAL "/usr/" OR prefix STREQUAL "/usr/local/")
  set(bindir games)
  set(STARWRACK_DESKTOP_EXEC starwrack)
else()
  set(bindir bin)
  set(STARWRACK_DESKTOP_EXEC "${prefix}bin/starwrack")
  # Exec's quoting: inside double quotes a backslash, quote, backquote and dollar are escaped
  # with a backslash, and a desktop file's value then escapes every backslash again.
  if(NOT STARWRACK_DESKTOP_EXEC MATCHES "^[A-Za-z0-9/._+,:@=~-]+$")
    string(REPLACE "\\" "\\\\\\\\" STARWRACK_DESKTOP_EXEC "${STARWRACK_DESKTOP_EXEC}")
    string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" STARWRACK_DESKTOP_EXEC "${STARWRACK_DESKTOP_EXEC}")
    string(REPLACE "%" "%%" STARWRACK_DESKTOP_EXEC "${STARWRACK_DESKTOP_EXEC}")
    set(STARWRACK_DESKTOP_EXEC "\"${STARWRACK_DESKTOP_EXEC}\"")
  endif()
endif()

file(INSTALL DESTINATION "${prefix}${bindir}" TYPE EXECUTABLE FILES "${STARWRACK_EXECUTABLE}")
if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND "${STARWRACK_STRIP}" "$ENV{DESTDIR}${prefix}${bindir}/starwrack"
                  RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "cannot strip $ENV{DESTDIR}${prefix}${bindir}/starwrack")
  endif()
endif()

# Made in the build folder, in a folder of the prefix's own (two installs into different prefixes
# at once do not write the same file), and removed once installed.
string(MD5 prefix_hash "${prefix}")
set(desktop_dir "${STARWRACK_DESKTOP_OUT}/${prefix_hash}")
configure_file("${STARWRACK_DESKTOP_IN}" "${desktop_dir}/${STARWRACK_APP_ID}.desktop" @ONLY)
file(INSTALL DESTINATION "${prefix}share/applications" TYPE FILE
     FILES "${desktop_dir}/${STARWRACK_APP_ID}.desktop")
file(REMOVE_RECURSE "${desktop_dir}")
