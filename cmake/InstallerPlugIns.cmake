# The front-end modules in Installer.app/Contents/PlugIns/, the same as the
# updater's; and, for the desktop tests, testing/Installer.app beside
# testing/Update.app (where Launch Services finds it) with the test hooks.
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

if(TARGET gtkbackend_testing)
  set(INSTALLER_TEST_APP ${CMAKE_BINARY_DIR}/testing/Installer.app)
  update_hooked_bundle(gtk_test_installer ${INSTALLER_APP} ${INSTALLER_TEST_APP} installer_bundle)
  if(TARGET test_gtk)
    add_dependencies(test_gtk gtk_test_installer)
    target_compile_definitions(test_gtk PRIVATE INSTALLER_TEST_BUNDLE="${INSTALLER_TEST_APP}")
  endif()
endif()
