# Run by CTest before the tests (one TEST_INCLUDE_FILES script per test program, see
# CMakeLists.txt): lists the tests of one program and adds each as a CTest test of its own,
# run as `program --gtest_filter=Suite.Name`.
#
# In:  TEST_PROGRAM      the test program
#      TEST_DIRECTORY    the folder the tests run in
#      TEST_ENVIRONMENT  the tests' environment, a list of NAME=value
#      TEST_LOCKS        Suite=resource for each suite whose tests hold a resource while they
#                        run, so that no two tests holding it run at once
#      TEST_COSTS        Suite=seconds for the suites whose tests take long, roughly: CTest
#                        starts the longest first
#
# A test counts as skipped only when its program exits with 77, which TestMain gives when every
# test that ran passed and some skipped themselves (GTEST_SKIP). GoogleTest's "[  SKIPPED ]"
# in the output is no sign of a skip: it is printed as well for every test of a suite whose
# SetUpTestSuite failed, and that is a failure.

if(NOT EXISTS "${TEST_PROGRAM}")
  # Not built (yet): a test that fails tells so instead of a program quietly left out.
  add_test("${TEST_PROGRAM}" "${TEST_PROGRAM}")
  return()
endif()

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  # A program that cannot even list its tests fails as a test of its own, which shows what the
  # listing says and fails even where the listing works the second time.
  get_filename_component(program_name "${TEST_PROGRAM}" NAME)
  add_test("${program_name}.ListsItsTests" sh -c
    "\"$0\" --gtest_list_tests; echo \"listing the tests failed (${listing_result})\"; exit 1"
    "${TEST_PROGRAM}")
  set_tests_properties("${program_name}.ListsItsTests" PROPERTIES
    WORKING_DIRECTORY "${TEST_DIRECTORY}" ENVIRONMENT "${TEST_ENVIRONMENT}")
  return()
endif()

# Suite=value lists, looked up by suite.
function(suite_value list suite out)
  set(value "")
  foreach(entry IN LISTS list)
    if(entry MATCHES "^([^=]+)=(.*)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(value "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The listing: "Suite." on a line of its own, then "  Name" for each of its tests; a value
# parameter's description follows a " #" and is no part of the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +#.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    # A parameterised suite's prefix ("Embedded/") is no part of its name.
    string(REGEX REPLACE "^.*/" "" suite_name "${suite}")
    suite_value("${TEST_LOCKS}" "${suite_name}" lock)
    suite_value("${TEST_COSTS}" "${suite_name}" cost)
    if(cost STREQUAL "")
      set(cost 0)
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(test "${suite}.${CMAKE_MATCH_1}")
    add_test("${test}" "${TEST_PROGRAM}" "--gtest_filter=${test}")
    set_tests_properties("${test}" PROPERTIES
      WORKING_DIRECTORY "${TEST_DIRECTORY}"
      ENVIRONMENT "${TEST_ENVIRONMENT}"
      SKIP_RETURN_CODE 77
      TIMEOUT 600
      COST "${cost}")
    if(NOT lock STREQUAL "")
      set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "${lock}")
    endif()
    if(test MATCHES "(^|[./])DISABLED_")
      set_tests_properties("${test}" PROPERTIES DISABLED TRUE)
    endif()
  endif()
endforeach()
