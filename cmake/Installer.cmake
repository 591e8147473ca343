# The platform's installer: its engine as a library, build/Installer.app, and
# the tool that makes packages' payloads (build/tools/MakePackage).
find_package(LibArchive REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)

set(INSTALLER_APP ${CMAKE_BINARY_DIR}/Installer.app)

file(GLOB INSTALLER_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/engine/*.cpp)
add_library(installer_engine STATIC ${INSTALLER_ENGINE_SOURCES})
target_include_directories(installer_engine PUBLIC ${CMAKE_SOURCE_DIR}/installer/engine)
target_compile_options(installer_engine PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(installer_engine PUBLIC toolbox LibArchive::LibArchive OpenSSL::Crypto
                      Threads::Threads)

# The window and the command-line form as a library, which tests drive in
# process too; the program is its main.cpp.
file(GLOB INSTALLER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/*.cpp)
list(REMOVE_ITEM INSTALLER_SOURCES ${CMAKE_SOURCE_DIR}/installer/main.cpp)
add_library(installer_window STATIC ${INSTALLER_SOURCES})
target_include_directories(installer_window PUBLIC ${CMAKE_SOURCE_DIR}/installer)
target_compile_options(installer_window PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(installer_window PUBLIC installer_engine hiframework)
add_executable(Installer installer/main.cpp ${SANITIZER_SOURCES})
target_compile_options(Installer PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(Installer PRIVATE installer_window)
# As in the updater: the whole toolbox, exported to the front-end modules in
# Contents/PlugIns/ (InstallerPlugIns.cmake), which call back into it. The
# front end starts only when the window's form asks for one.
target_link_options(Installer PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:toolbox>"
                    "LINKER:--no-whole-archive")
set_target_properties(Installer PROPERTIES ENABLE_EXPORTS ON
                      RUNTIME_OUTPUT_DIRECTORY ${INSTALLER_APP}/Contents/MacOS)

file(GLOB_RECURSE INSTALLER_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/installer/bundle/*
     ${CMAKE_SOURCE_DIR}/platform/resources/*)
add_custom_target(installer_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/installer/bundle ${INSTALLER_APP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/platform/resources
          ${INSTALLER_APP}/Contents/Resources
  DEPENDS ${INSTALLER_RESOURCES}
  COMMENT "Assembling Installer.app")
add_dependencies(installer_bundle Installer)

add_executable(MakePackage installer/tools/MakePackage.cpp)
target_compile_options(MakePackage PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(MakePackage PRIVATE installer_engine)
set_target_properties(MakePackage PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# An install puts both programs where Launch Services looks for the
# platform's own programs, without the updater's build-tree desktop entry.
install(DIRECTORY ${UPDATE_APP} ${INSTALLER_APP} DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmara
        USE_SOURCE_PERMISSIONS PATTERN velmara-update.desktop EXCLUDE)
