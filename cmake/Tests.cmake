# Each folder tests/<area>/ becomes one GoogleTest program, test_<area>.
# Tests find the built bundle and the source tree through these definitions.
enable_testing()

# The updater's own code as a library, for in-process tests of its functions.
add_library(updater_inprocess STATIC main.cpp)
target_compile_definitions(updater_inprocess PRIVATE main=UpdaterMain)
target_compile_options(updater_inprocess PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(updater_inprocess PUBLIC hiframework)

# What the test programs share: fixtures and helpers of tests/support/.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(test_support PRIVATE ${UPDATE_WARNINGS})
target_compile_definitions(test_support PRIVATE UPDATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               UPDATE_BUILD_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(test_support PUBLIC toolbox_internals GTest::gtest)

# Preloaded into the updater by end-to-end tests: write() fails with EIO on
# files of one name. Built without the sanitizers, which must come first.
add_library(write_faults SHARED ${CMAKE_SOURCE_DIR}/tests/support/preload/WriteFaults.c)
target_compile_options(write_faults PRIVATE -fno-sanitize=all)
target_link_options(write_faults PRIVATE -fno-sanitize=all)
target_link_libraries(write_faults PRIVATE ${CMAKE_DL_LIBS})

# A front-end module that does not fit the program (tests/startup): linked as
# the real modules are, so that loading it fails as theirs would.
add_library(unfit_module MODULE ${CMAKE_SOURCE_DIR}/tests/support/UnfitModule.c)
target_compile_options(unfit_module PRIVATE -fno-sanitize=all)
target_link_options(unfit_module PRIVATE -fno-sanitize=all)
update_module_link(unfit_module)

# The exit status of a test program that ran nothing (support/SkippedCases.h):
# ctest reports that test skipped, and only that one.
set(UPDATE_TEST_SKIP_STATUS 77)
target_compile_definitions(test_support PRIVATE UPDATE_TEST_SKIP_STATUS=${UPDATE_TEST_SKIP_STATUS})

# A test program of these sources, each of its cases a test labelled with
# `labels`. Every test program runs in a private world of its own (its own
# /tmp, process list and home), made by the launcher that ctest starts it
# through; a test's result cannot depend on what else runs on the machine,
# and tests never wait for each other. The cases are listed as ctest starts
# (cmake/TestDiscovery.cmake), and the file that lists them is named in
# `<target>_TESTS_INCLUDE`.
function(update_test_program target labels)
  add_executable(${target} ${ARGN} ${SANITIZER_SOURCES})
  target_compile_options(${target} PRIVATE ${UPDATE_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    UPDATE_BUNDLE="${CMAKE_BINARY_DIR}/Update.app"
    INSTALLER_BUNDLE="${CMAKE_BINARY_DIR}/Installer.app"
    UPDATE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    UPDATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    WRITE_FAULTS_LIBRARY="$<TARGET_FILE:write_faults>"
    UNFIT_MODULE="$<TARGET_FILE:unfit_module>")
  target_link_libraries(${target} PRIVATE updater_inprocess installer_engine toolbox_testing
                                          test_support GTest::gmock)
  add_dependencies(${target} update_bundle installer_bundle demo write_faults unfit_module)
  update_test_cases(${target} "${labels}" "" "TOOLBOX_BACKEND=headless")
  set(${target}_TESTS_INCLUDE ${${target}_TESTS_INCLUDE} PARENT_SCOPE)
endfunction()

# The file that lists the cases of the test program `target` as tests, each
# named `prefix` and the case, labelled `labels`, with `environment` (a
# list); its name in `<target>_TESTS_INCLUDE`, or `<target>_<prefix>...`.
function(update_test_cases target labels prefix environment)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${prefix}include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(LAUNCHER [==[${CMAKE_SOURCE_DIR}/tests/support/launcher]==])
set(WORKING_DIRECTORY [==[${CMAKE_BINARY_DIR}]==])
set(TESTS_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_${prefix}tests.cmake]==])
set(SKIP_STATUS ${UPDATE_TEST_SKIP_STATUS})
set(ENVIRONMENT [==[${environment}]==])
set(LABELS [==[${labels}]==])
set(PREFIX [==[${prefix}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/TestDiscovery.cmake]==])
")
  set(${target}_TESTS_INCLUDE ${include_file} PARENT_SCOPE)
endfunction()

# Labels for `ctest -L`: e2e for the programs whose tests start the built
# programs, unit for the others; and the front end or program they are about.
set(TEST_LABELS_gtk e2e desktop)
set(TEST_LABELS_install e2e)
set(TEST_LABELS_installer e2e installer)
set(TEST_LABELS_locate e2e)
set(TEST_LABELS_startup e2e)
set(TEST_LABELS_terminal e2e terminal)

file(GLOB TEST_AREAS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(area_dir ${TEST_AREAS})
  if(NOT IS_DIRECTORY ${area_dir} OR area_dir STREQUAL ${CMAKE_SOURCE_DIR}/tests/support)
    continue()
  endif()
  file(GLOB area_sources CONFIGURE_DEPENDS ${area_dir}/*.cpp)
  if(NOT area_sources)
    continue()
  endif()
  get_filename_component(area ${area_dir} NAME)
  set(labels unit)
  if(DEFINED TEST_LABELS_${area})
    set(labels ${TEST_LABELS_${area}})
  endif()
  update_test_program(test_${area} "${labels}" ${area_sources})
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${test_${area}_TESTS_INCLUDE})
endforeach()

# The installer's tests again, named PerFile.…, with every update applied
# file by file (the per-file commit), which their small games would otherwise
# never get.
update_test_cases(test_installer "e2e;installer" "PerFile."
                  "TOOLBOX_BACKEND=headless;INSTALLER_TEST_EXCHANGE_LIMIT=0")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${test_installer_TESTS_INCLUDE})

# The suite's own machinery, tested end to end: ctest runs a program of
# cases that skip, pass and fail on purpose, registered as every test
# program is but left out of the suite, and its verdicts are checked.
update_test_program(machinery_cases unit ${CMAKE_SOURCE_DIR}/tests/support/machinery/Cases.cpp)
update_test_program(test_machinery unit
                    ${CMAKE_SOURCE_DIR}/tests/support/machinery/MachineryTest.cpp)
target_compile_definitions(test_machinery PRIVATE
  MACHINERY_CASES_INCLUDE="${machinery_cases_TESTS_INCLUDE}"
  CTEST_PROGRAM="${CMAKE_CTEST_COMMAND}")
add_dependencies(test_machinery machinery_cases)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${test_machinery_TESTS_INCLUDE})
# The installer's window, driven in process by its tests; the engine again
# after it, for what only the window calls.
target_link_libraries(test_installer PRIVATE installer_window installer_engine)
