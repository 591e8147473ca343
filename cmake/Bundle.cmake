# Assembles build/Update.app, the updater's own bundle.
set(UPDATE_APP ${CMAKE_BINARY_DIR}/Update.app)

# The start of the backend before main runs belongs to the layer, not to the
# updater, which sees only the public API.
add_library(start_at_load OBJECT platform/backends/StartAtLoad.cpp)
target_compile_options(start_at_load PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(start_at_load PRIVATE toolbox_internals)
add_executable(Update main.cpp $<TARGET_OBJECTS:start_at_load> ${SANITIZER_SOURCES})
target_compile_options(Update PRIVATE ${UPDATE_WARNINGS})
update_lto_link(Update)
# With the shared C++ runtime, the program names it first among its
# libraries: as it loads, the runtime binds some 1,700 symbols of its own, each
# looked up through the loaded libraries in the order the program names them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND (NOT UPDATE_STATIC_LINK OR UPDATE_SANITIZE))
  target_link_libraries(Update PRIVATE -Wl,--push-state,--no-as-needed stdc++ -Wl,--pop-state)
endif()
# The whole toolbox goes in, not only what the updater calls: the backend
# modules may call any of it.
target_link_libraries(Update PRIVATE hiframework)
target_link_options(Update PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:toolbox>"
                    "LINKER:--no-whole-archive")
# The build links the system's shared libraries, as a distribution's package
# must (its security fixes reach the program without a rebuild). The static
# link is for a portable copy shipped beside the game, on systems whose
# libraries are not known: start-up pays for every shared library it loads
# and for every symbol looked up through them, so the small C libraries the
# toolbox reads files with are linked in from their static archives where
# Debian has them, and kept out of the exported symbols, so a front end's own
# copies never meet ours.
option(UPDATE_STATIC_LINK
       "Link the image, XML and compression libraries and the C++ runtime into the updater" OFF)
set(UPDATE_STATIC_LIBRARIES)
if(UPDATE_STATIC_LINK)
  foreach(archive libjpeg.a libpng16.a libz.a libpugixml.a)
    find_library(static_${archive} NAMES ${archive})
    if(static_${archive})
      list(APPEND UPDATE_STATIC_LIBRARIES ${static_${archive}})
    endif()
  endforeach()
endif()
if(UPDATE_STATIC_LIBRARIES AND NOT UPDATE_SANITIZE)
  target_link_libraries(Update PRIVATE ${UPDATE_STATIC_LIBRARIES})
  target_link_options(Update PRIVATE "LINKER:--as-needed"
                      "LINKER:--exclude-libs,libjpeg.a:libpng16.a:libz.a:libpugixml.a")
endif()
# The C++ runtime goes into the program too: libstdc++ whole, so that every
# C++ symbol a front-end module calls is the program's own, exported to the
# module (one copy of the runtime in the process), and libgcc. The loader then
# relocates a handful of symbols at start instead of some two thousand.
# Sanitizer builds keep the shared runtime, as the sanitizers expect.
set(UPDATE_STATIC_RUNTIME OFF)
if(UPDATE_STATIC_LINK AND NOT UPDATE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                  OUTPUT_VARIABLE UPDATE_LIBSTDCXX_ARCHIVE OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${UPDATE_LIBSTDCXX_ARCHIVE}" AND EXISTS "${UPDATE_LIBSTDCXX_ARCHIVE}")
    set(UPDATE_STATIC_RUNTIME ON)
    # One option, so that CMake does not fold its --whole-archive into the
    # toolbox's.
    target_link_options(Update PRIVATE -static-libstdc++ -static-libgcc
                        "SHELL:-Wl,--whole-archive ${UPDATE_LIBSTDCXX_ARCHIVE} -Wl,--no-whole-archive")
  endif()
endif()

# What a test may expect of the runtime in the process.
if(UPDATE_STATIC_RUNTIME)
  set_property(SOURCE tests/startup/RuntimeTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
               UPDATE_STATIC_RUNTIME=1)
endif()

# The backend modules in Contents/PlugIns/ call back into the toolbox.
set_target_properties(Update PROPERTIES ENABLE_EXPORTS ON
                                        RUNTIME_OUTPUT_DIRECTORY ${UPDATE_APP}/Contents/MacOS)

# A module loaded by the program takes its C++ runtime from the program: it
# links no libstdc++ of its own, only the C library and, for the unwinding of
# its own frames, libgcc's static parts.
function(update_module_uses_program_runtime module)
  if(UPDATE_STATIC_RUNTIME AND TARGET ${module})
    target_link_options(${module} PRIVATE -nodefaultlibs)
    target_link_libraries(${module} PRIVATE m c gcc_eh gcc)
  endif()
endfunction()

# The toolbox's own strings tables go into every bundle built on it.
set(TOOLBOX_RESOURCES ${CMAKE_SOURCE_DIR}/platform/resources)
file(GLOB_RECURSE BUNDLE_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*
     ${TOOLBOX_RESOURCES}/*)
add_custom_target(update_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/bundle ${UPDATE_APP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TOOLBOX_RESOURCES} ${UPDATE_APP}/Contents/Resources
  DEPENDS ${BUNDLE_RESOURCES}
  COMMENT "Assembling Update.app")
add_dependencies(update_bundle Update)
