# Assembles build/Update.app, the updater's own bundle.
set(UPDATE_APP ${CMAKE_BINARY_DIR}/Update.app)

add_executable(Update main.cpp platform/backends/StartAtLoad.cpp ${SANITIZER_SOURCES})
target_compile_options(Update PRIVATE ${UPDATE_WARNINGS})
# The whole toolbox goes in, not only what the updater calls: the backend
# modules may call any of it.
target_link_libraries(Update PRIVATE hiframework)
target_link_options(Update PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:toolbox>"
                    "LINKER:--no-whole-archive")
# The backend modules in Contents/PlugIns/ call back into the toolbox.
set_target_properties(Update PROPERTIES ENABLE_EXPORTS ON
                                        RUNTIME_OUTPUT_DIRECTORY ${UPDATE_APP}/Contents/MacOS)

file(GLOB_RECURSE BUNDLE_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
add_custom_target(update_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/bundle ${UPDATE_APP}
  DEPENDS ${BUNDLE_RESOURCES}
  COMMENT "Assembling Update.app")
add_dependencies(update_bundle Update)
