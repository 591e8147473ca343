# The front-end modules' face: all that a module (platform/backends/terminal,
# platform/backends/gtk) may include of the layer beside the toolbox's public
# API (host/include, platform/include) and its own folder: the models it
# shows, the input it reports, the sessions it runs, what it shows of the
# application. Each module is compiled against a folder of just these headers
# (made as the build is configured), so that a module that reaches past them
# does not compile.
set(FRONT_END_FACE
  host/Unicode.h
  platform/backends/ModuleInterface.h
  platform/events/EventModel.h
  platform/events/InputSource.h
  platform/imaging/ImagePixels.h
  platform/launch/TerminalHandOver.h
  platform/nav/ChooseSession.h
  platform/nav/NavBrowser.h
  platform/nav/NavPlaces.h
  platform/toolbox/AccessibleNames.h
  platform/toolbox/AlertModel.h
  platform/toolbox/AlertSession.h
  platform/toolbox/ApplicationInfo.h
  platform/toolbox/Backend.h
  platform/toolbox/Input.h
  platform/toolbox/KeyPress.h
  platform/toolbox/MenuModel.h
  platform/toolbox/Readiness.h
  platform/toolbox/ScrollingText.h
  platform/toolbox/ToolboxText.h
  platform/toolbox/ViewModel.h
  platform/toolbox/WindowModel.h)
# What the desktop's test hooks add: the scripted user of the headless front
# end and the faults its script injects.
set(FRONT_END_TEST_FACE
  host/Faults.h
  platform/backends/headless/Script.h
  platform/backends/headless/Transcript.h)

# Compiles `target`, of the module in platform/backends/`module`, against the
# face, the headers named after them (each as FRONT_END_FACE names one) and
# the module's own. The face is a folder of headers that each include the
# real one by its path in the source tree, so that what is compiled names
# the source tree and not the build's (as a sanitizer's messages do).
function(update_front_end_face target module)
  set(face ${CMAKE_BINARY_DIR}/face/${target})
  # A face of links, as an earlier build made it, is made anew: writing
  # through its links would change the source tree.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${face}/*)
  foreach(entry ${entries})
    if(IS_SYMLINK ${entry})
      file(REMOVE_RECURSE ${face})
      break()
    endif()
  endforeach()
  file(GLOB_RECURSE own CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/platform/backends/${module}/*.h)
  set(made)
  foreach(header ${FRONT_END_FACE} ${ARGN} ${own})
    string(REGEX REPLACE "^(host|platform)/" "" name ${header})
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${face}/${name}
         CONTENT "// The front-end face's ${name} (platform/backends/FrontEndFace.cmake).\n#include \"${CMAKE_SOURCE_DIR}/${header}\"\n")
    list(APPEND made ${face}/${name})
  endforeach()
  # What an earlier configure put there and the face no longer holds goes.
  file(GLOB_RECURSE earlier ${face}/*)
  list(REMOVE_ITEM earlier ${made})
  if(earlier)
    file(REMOVE ${earlier})
  endif()
  target_include_directories(${target} PRIVATE ${face}
    $<TARGET_PROPERTY:toolbox,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
