# Each folder tests/<area>/ becomes one GoogleTest program, test_<area>.
# Tests find the built bundle and the source tree through these definitions.
enable_testing()
include(GoogleTest)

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
  add_executable(test_${area} ${area_sources} ${SANITIZER_SOURCES})
  target_compile_options(test_${area} PRIVATE ${UPDATE_WARNINGS})
  target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${area} PRIVATE
    UPDATE_BUNDLE="${CMAKE_BINARY_DIR}/Update.app"
    INSTALLER_BUNDLE="${CMAKE_BINARY_DIR}/Installer.app"
    UPDATE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    UPDATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    WRITE_FAULTS_LIBRARY="$<TARGET_FILE:write_faults>"
    UNFIT_MODULE="$<TARGET_FILE:unfit_module>")
  target_link_libraries(test_${area} PRIVATE updater_inprocess installer_engine toolbox_testing
                                             test_support GTest::gtest_main GTest::gmock)
  add_dependencies(test_${area} update_bundle installer_bundle demo write_faults unfit_module)
  # Every test program runs in a private world of its own (its own /tmp and
  # process list), made by the launcher that ctest starts it through; a test's
  # result cannot depend on what else runs on the machine, and tests never
  # wait for each other. (The emulator property is CMake's way to put a
  # command in front of a test program, for its discovery and its runs.)
  set_target_properties(test_${area} PROPERTIES CROSSCOMPILING_EMULATOR
                                                 ${CMAKE_SOURCE_DIR}/tests/support/launcher)
  gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "TOOLBOX_BACKEND=headless")
endforeach()
# The installer's tests again with every update applied file by file (the
# per-file commit), which their small games would otherwise never get.
gtest_discover_tests(test_installer DISCOVERY_MODE PRE_TEST TEST_PREFIX "PerFile."
                     PROPERTIES ENVIRONMENT "INSTALLER_TEST_EXCHANGE_LIMIT=0")
