# A sample installed game to try the updater on: build/demo/Applications/
# Velmara/Velmara.app, and an opener that shows what an installer would read.
set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
file(GLOB_RECURSE DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*)
add_custom_target(demo ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_DIR}/Applications/Velmara
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/demo/Velmara.app
          ${DEMO_DIR}/Applications/Velmara/Velmara.app
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/demo/opener ${DEMO_DIR}/opener
  DEPENDS ${DEMO_FILES}
  COMMENT "Setting up the demo game")
