# The front-end modules' face: all that a module (platform/backends/terminal,
# platform/backends/gtk) may include of the layer beside the toolbox's public
# API (host/include, platform/include) and its own folder: the models it
# shows, the input it reports, the sessions it runs, what it shows of the
# application. Each module is compiled against a folder of just these headers
# (links to them, made as the build is configured), so that a module that
# reaches past them does not compile.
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
# face and the headers named after them (each as FRONT_END_FACE names one).
function(update_front_end_face target module)
  set(face ${CMAKE_BINARY_DIR}/face/${target})
  file(REMOVE_RECURSE ${face})
  foreach(header ${FRONT_END_FACE} ${ARGN} platform/backends/${module})
    string(REGEX REPLACE "^(host|platform)/" "" name ${header})
    get_filename_component(folder ${face}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${face}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${face}
    $<TARGET_PROPERTY:toolbox,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
