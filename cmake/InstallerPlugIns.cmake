# The front-end modules in Installer.app/Contents/PlugIns/, the same as the
# updater's; and the testing copy of the installer for the tests.
set(INSTALLER_PLUGINS ${INSTALLER_APP}/Contents/PlugIns)
foreach(module terminalbackend gtkbackend)
  if(TARGET ${module})
    add_custom_command(TARGET installer_bundle POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${INSTALLER_PLUGINS}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}> ${INSTALLER_PLUGINS}/
      VERBATIM)
    add_dependencies(installer_bundle ${module})
  endif()
endforeach()

# The testing copy of the installer, testing/Installer.app: the program with
# the test stops, and the desktop module with the test hooks where there is one.
# It lies beside testing/Update.app, where Launch Services finds it.
set(INSTALLER_TEST_APP ${CMAKE_BINARY_DIR}/testing/Installer.app)
if(TARGET gtkbackend_testing)
  update_hooked_bundle(installer_test_bundle ${INSTALLER_APP} ${INSTALLER_TEST_APP}
                       installer_bundle)
else()
  add_custom_target(installer_test_bundle
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${INSTALLER_TEST_APP}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${INSTALLER_APP} ${INSTALLER_TEST_APP})
  add_dependencies(installer_test_bundle installer_bundle)
endif()
add_custom_command(TARGET installer_test_bundle POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:InstallerTesting>
          ${INSTALLER_TEST_APP}/Contents/MacOS/Installer
  VERBATIM)
add_dependencies(installer_test_bundle InstallerTesting)
foreach(tests test_installer test_gtk test_terminal)
  if(TARGET ${tests})
    add_dependencies(${tests} installer_test_bundle)
    target_compile_definitions(${tests} PRIVATE INSTALLER_TEST_BUNDLE="${INSTALLER_TEST_APP}")
  endif()
endforeach()
