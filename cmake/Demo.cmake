# A sample installed game to try the updater on, and its 1.0.6 update:
#   build/demo/Velmara-1.0.5/Velmara.app   the game at 1.0.5, never changed
#                                          (scripts/run copies it afresh for each run)
#   build/demo/Update-1.0.6/               what the update installs
# and the payload of "Update (US).pkg" in Update.app made from the latter,
# signed with the demo publisher's key (Installer.cmake).
# The game's data is made here, tens of megabytes of it, so that an install
# takes long enough to be watched and interrupted; none of it is in git.
set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
set(DEMO_GAME ${DEMO_DIR}/Velmara-1.0.5/Velmara.app)
set(DEMO_UPDATE ${DEMO_DIR}/Update-1.0.6)
set(DEMO_PACKAGE "${UPDATE_APP}/Contents/Resources/Update (US).pkg")

add_executable(MakeGameData demo/MakeGameData.cpp)
target_compile_options(MakeGameData PRIVATE ${UPDATE_WARNINGS})
set_target_properties(MakeGameData PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# name, size in bytes, seed: under Contents/Resources/GameData/.
set(DEMO_OLD_DATA
  "World.dat 8388608 world-1.0.5"
  "Textures.pak 16777216 textures"
  "Intro.mov 6291456 intro"
  "Levels/Level01.dat 4194304 level-1"
  "Levels/Level02.dat 4194304 level-2"
  "Levels/Level03.dat 4194304 level-3"
  "Levels/Level04.dat 4194304 level-4"
  "Levels/Level05.dat 4194304 level-5")
set(DEMO_NEW_DATA
  "World.dat 8388608 world-1.0.6"
  "Levels/Level06.dat 12582912 level-6"
  "Levels/Level07.dat 12582912 level-7")

# The commands that make each listed file under `root`.
function(demo_data_commands root list out)
  set(commands)
  foreach(item ${${list}})
    separate_arguments(fields UNIX_COMMAND "${item}")
    list(GET fields 0 name)
    list(GET fields 1 size)
    list(GET fields 2 seed)
    get_filename_component(folder ${root}/Contents/Resources/GameData/${name} DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                         COMMAND MakeGameData ${root}/Contents/Resources/GameData/${name} ${size} ${seed})
  endforeach()
  set(${out} ${commands} PARENT_SCOPE)
endfunction()

# A copy of the folder `source` at `root`, with the data made into it. Its
# modes are the same whatever the checkout's (a umask of 002 leaves every
# file writable by the group): writable by the owner alone.
function(demo_tree stamp source root data comment)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source}/*)
  demo_data_commands(${root} ${data} commands)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${root}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${root}
    ${commands}
    COMMAND chmod -R u+rwX,go=rX ${root}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS MakeGameData ${files} ${CMAKE_SOURCE_DIR}/cmake/Demo.cmake
    COMMENT ${comment}
    VERBATIM)
endfunction()
demo_tree(${DEMO_DIR}/game.stamp ${CMAKE_SOURCE_DIR}/demo/Velmara.app ${DEMO_GAME} DEMO_OLD_DATA
          "Making the demo game at 1.0.5")
demo_tree(${DEMO_DIR}/update.stamp ${CMAKE_SOURCE_DIR}/demo/Update-1.0.6 ${DEMO_UPDATE}
          DEMO_NEW_DATA "Making the demo game's 1.0.6 update")
# Signed last: the manifest lists the package's Info.plist and texts, which
# update_bundle has put in place (so a change to them signs it again).
file(GLOB_RECURSE DEMO_PACKAGE_SOURCES CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/resources/bundle/Contents/Resources/Update (US).pkg/*")
add_custom_command(OUTPUT ${DEMO_DIR}/package.stamp
  COMMAND MakePackage --sign ${DEMO_PUBLISHER_KEY} ${DEMO_UPDATE} ${DEMO_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_DIR}/package.stamp
  DEPENDS MakePackage ${DEMO_DIR}/update.stamp ${DEMO_PUBLISHER_KEY} ${DEMO_PACKAGE_SOURCES}
  COMMENT "Making and signing Update (US).pkg"
  VERBATIM)
add_custom_target(demo ALL DEPENDS ${DEMO_DIR}/game.stamp ${DEMO_DIR}/package.stamp)
# The package's Info.plist and texts come with the bundle's resources.
add_dependencies(demo update_bundle demo_key)
