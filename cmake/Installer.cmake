# The platform's installer: its engine as a library, build/Installer.app, the
# tool that makes and signs packages (build/tools/MakePackage) and the one
# that makes a publisher's key pair (build/tools/MakeKey).
find_package(LibArchive REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

set(INSTALLER_APP ${CMAKE_BINARY_DIR}/Installer.app)

file(GLOB INSTALLER_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/engine/*.cpp)
list(REMOVE_ITEM INSTALLER_ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/installer/engine/TestStop.cpp)
add_library(installer_engine_objects OBJECT ${INSTALLER_ENGINE_SOURCES})
target_include_directories(installer_engine_objects PUBLIC ${CMAKE_SOURCE_DIR}/installer/engine)
target_compile_options(installer_engine_objects PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(installer_engine_objects PUBLIC toolbox LibArchive::LibArchive OpenSSL::Crypto
                      PkgConfig::SODIUM Threads::Threads)
# The engine, and the same with its test stops (TestStop.h), which only the
# testing copy of the installer has.
foreach(engine installer_engine installer_engine_testing)
  add_library(${engine} STATIC ${CMAKE_SOURCE_DIR}/installer/engine/TestStop.cpp)
  target_compile_options(${engine} PRIVATE ${UPDATE_WARNINGS})
  target_link_libraries(${engine} PUBLIC installer_engine_objects)
endforeach()
target_compile_definitions(installer_engine_testing PRIVATE INSTALLER_TEST_STOPS=1)

file(GLOB INSTALLER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/*.cpp)
# The installer's program `target` on the engine `engine`, written to `folder`.
function(installer_program target engine folder)
  add_executable(${target} ${INSTALLER_SOURCES} ${SANITIZER_SOURCES})
  target_compile_options(${target} PRIVATE ${UPDATE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${engine} hiframework)
  # As in the updater: the whole toolbox, exported to the front-end modules in
  # Contents/PlugIns/ (InstallerPlugIns.cmake), which call back into it. The
  # front end starts only when the window's form asks for one.
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:toolbox>"
                      "LINKER:--no-whole-archive")
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON OUTPUT_NAME Installer
                        RUNTIME_OUTPUT_DIRECTORY ${folder})
endfunction()
installer_program(Installer installer_engine ${INSTALLER_APP}/Contents/MacOS)
# The testing copy's program; InstallerPlugIns.cmake puts it into
# testing/Installer.app.
installer_program(InstallerTesting installer_engine_testing ${CMAKE_BINARY_DIR}/testing/programs)

add_executable(MakeKey installer/tools/MakeKey.cpp)
target_compile_options(MakeKey PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(MakeKey PRIVATE installer_engine)
set_target_properties(MakeKey PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The demo publisher's key pair, made once for this build tree and never kept
# in the source tree: it signs the demo's package, and the build tree's
# installer trusts it.
set(DEMO_PUBLISHER_KEY ${CMAKE_BINARY_DIR}/demo/publisher.key)
set(DEMO_PUBLISHER_PUB ${CMAKE_BINARY_DIR}/demo/publisher.pub)
add_custom_command(OUTPUT ${DEMO_PUBLISHER_KEY} ${DEMO_PUBLISHER_PUB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/demo
  COMMAND ${CMAKE_COMMAND} -E rm -f ${DEMO_PUBLISHER_KEY} ${DEMO_PUBLISHER_PUB}
  COMMAND MakeKey ${DEMO_PUBLISHER_KEY} ${DEMO_PUBLISHER_PUB} "Velmara demo publisher"
  COMMENT "Making the demo publisher's key pair"
  VERBATIM)
add_custom_target(demo_key DEPENDS ${DEMO_PUBLISHER_KEY} ${DEMO_PUBLISHER_PUB})

file(GLOB_RECURSE INSTALLER_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/bundle/*
     ${CMAKE_SOURCE_DIR}/platform/resources/*)
add_custom_target(installer_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/installer/bundle ${INSTALLER_APP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/platform/resources
          ${INSTALLER_APP}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_PUBLISHER_PUB}
          ${INSTALLER_APP}/Contents/Resources/TrustedKeys/demo-publisher.pub
  DEPENDS ${INSTALLER_RESOURCES} ${DEMO_PUBLISHER_PUB}
  COMMENT "Assembling Installer.app")
add_dependencies(installer_bundle Installer demo_key)

add_executable(MakePackage installer/tools/MakePackage.cpp)
target_compile_options(MakePackage PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(MakePackage PRIVATE installer_engine)
set_target_properties(MakePackage PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

