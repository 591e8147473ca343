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
  add_custom_target(gtk_test_installer
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${INSTALLER_TEST_APP}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${INSTALLER_APP} ${INSTALLER_TEST_APP}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:gtkbackend_testing>
            ${INSTALLER_TEST_APP}/Contents/PlugIns/libgtkbackend.so
    COMMENT "Assembling testing/Installer.app with the desktop test hooks")
  add_dependencies(gtk_test_installer installer_bundle gtkbackend_testing)
  if(TARGET test_gtk)
    add_dependencies(test_gtk gtk_test_installer)
    target_compile_definitions(test_gtk PRIVATE INSTALLER_TEST_BUNDLE="${INSTALLER_TEST_APP}")
  endif()
endif()
