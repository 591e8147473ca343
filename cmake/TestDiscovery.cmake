# Read by ctest as it loads the tests, once for each test program (see
# update_test_program in Tests.cmake): each case the program lists becomes a
# test of its own, run through the launcher. A test counts as skipped by its
# exit status alone (SKIP_RETURN_CODE, given when it ran nothing); no skip
# pattern is matched against its output, so nothing a test prints can turn a
# failure into a skip.
#
# Set before this is included: PROGRAM, LAUNCHER, WORKING_DIRECTORY,
# TESTS_FILE (the cases, listed again whenever the program is newer),
# SKIP_STATUS, ENVIRONMENT, LABELS and PREFIX (before each test's name).
if(NOT EXISTS "${PROGRAM}")
  get_filename_component(name "${PROGRAM}" NAME)
  add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${TESTS_FILE}" OR
   NOT "${TESTS_FILE}" IS_NEWER_THAN "${PROGRAM}" OR
   NOT "${TESTS_FILE}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}" OR
   NOT "${TESTS_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${LAUNCHER}" "${PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                  TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} did not list its tests (${status}):\n${listing}${errors}")
  endif()
  # Suites start in the first column ("Suite." or "Prefix/Suite."), their
  # tests are indented; a parameter's or a type's value follows a '#'.
  string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(names "")
  set(disabled "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ +([A-Za-z0-9_/]+)$")
      set(name "${suite}.${CMAKE_MATCH_1}")
      string(APPEND script
             "add_test([==[${PREFIX}${name}]==] [==[${LAUNCHER}]==] [==[${PROGRAM}]==] "
             "[==[--gtest_filter=${name}]==] --gtest_also_run_disabled_tests)\n")
      string(APPEND names " [==[${PREFIX}${name}]==]")
      if(name MATCHES "(^|[./])DISABLED_")
        string(APPEND disabled " [==[${PREFIX}${name}]==]")
      endif()
    elseif(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${PROGRAM} listed a line that is not a test: ${line}")
    endif()
  endforeach()
  if(NOT names STREQUAL "")
    string(APPEND script
           "set_tests_properties(${names} PROPERTIES\n"
           "  WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
           "  SKIP_RETURN_CODE ${SKIP_STATUS}\n"
           "  ENVIRONMENT [==[${ENVIRONMENT}]==]\n"
           "  LABELS [==[${LABELS}]==])\n")
  endif()
  if(NOT disabled STREQUAL "")
    string(APPEND script "set_tests_properties(${disabled} PROPERTIES DISABLED TRUE)\n")
  endif()
  file(WRITE "${TESTS_FILE}" "${script}")
endif()
include("${TESTS_FILE}")
