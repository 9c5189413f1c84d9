# The release this tree builds is the newest entry of dist/changelog, the game's release history
# in Debian's changelog format. Everything that names the version or the release day reads it
# from there, so none of them can fall behind: --version, the package's version and its
# changelog.gz, the manual page's date, the AppStream release. A new release is a new entry on
# top of dist/changelog. Included before project(), which takes the version from it:
#   STARWRACK_RELEASE_VERSION  1.0.0
#   STARWRACK_RELEASE_DATE     2026-12-16      (AppStream)
#   STARWRACK_RELEASE_MONTH    December 2026   (the manual page)
set(STARWRACK_CHANGELOG "${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${STARWRACK_CHANGELOG}")
file(STRINGS "${STARWRACK_CHANGELOG}" changelog_lines)

# The first entry: its heading is the first line, its sign-off the first line opening with " -- ".
list(GET changelog_lines 0 heading)
if(NOT heading MATCHES "^starwrack \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) [a-z-]+; urgency=[a-z]+$")
  message(FATAL_ERROR "${STARWRACK_CHANGELOG}: the first line is not "
                      "'starwrack (MAJOR.MINOR.PATCH) unstable; urgency=medium' but '${heading}'")
endif()
set(STARWRACK_RELEASE_VERSION "${CMAKE_MATCH_1}")

set(signoff "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- ")
    set(signoff "${line}")
    break()
  endif()
endforeach()
set(months January February March April May June July August September October November December)
if(NOT signoff MATCHES "^ -- [^<>]+ <[^<>@ ]+@[^<>@ ]+>  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9:]+ [+-][0-9]+$")
  message(FATAL_ERROR "${STARWRACK_CHANGELOG}: the first entry has no sign-off line "
                      "' -- Name <address>  Wed, 16 Dec 2026 12:00:00 +0000' but '${signoff}'")
endif()
set(day "${CMAKE_MATCH_1}")
set(month_abbreviation "${CMAKE_MATCH_2}")
set(year "${CMAKE_MATCH_3}")
set(month_number 0)
set(month_name "")
foreach(name IN LISTS months)
  math(EXPR month_number "${month_number} + 1")
  string(SUBSTRING "${name}" 0 3 abbreviation)
  if(abbreviation STREQUAL month_abbreviation)
    set(month_name "${name}")
    break()
  endif()
endforeach()
if(month_name STREQUAL "")
  message(FATAL_ERROR "${STARWRACK_CHANGELOG}: '${month_abbreviation}' is not a month")
endif()
string(LENGTH "${day}" day_digits)
if(day_digits EQUAL 1)
  set(day "0${day}")
endif()
if(month_number LESS 10)
  set(month_number "0${month_number}")
endif()
set(STARWRACK_RELEASE_DATE "${year}-${month_number}-${day}")
set(STARWRACK_RELEASE_MONTH "${month_name} ${year}")
