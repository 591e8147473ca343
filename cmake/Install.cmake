# What `cmake --install` lays out, under any prefix and movable after it:
#   lib/velmara/Update.app, lib/velmara/Installer.app   each program once, side
#                                 by side, where Launch Services finds its own
#   bin/velmara-update            a launcher (--help, --version)
#   bin/velmara-installer         a link to the installer's program
#   share/applications/           desktop entries named by the bundles' identifiers
#   share/metainfo/               the updater's AppStream metadata
#   share/icons/hicolor/          both icons at the desktop's sizes, made at build
#                                 time from the bundles' own AppIcon.png
#   share/man/man1/               both commands' manual pages
#   share/doc/velmara-update/     copyright and changelog
# The programs and modules are installed as targets, so that an install with
# --strip (and the package) strips them.
set(UPDATE_INSTALL_APPDIR lib/velmara CACHE STRING
    "Where the bundles are installed, relative to the prefix")
set(PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(UPDATE_APP_IDS com.velmara.update com.velmara.platform.installer)
set(com.velmara.update_BUNDLE ${UPDATE_APP})
set(com.velmara.update_SOURCE_ICON ${CMAKE_SOURCE_DIR}/resources/bundle/Contents/Resources/AppIcon.png)
set(com.velmara.update_COMMAND velmara-update)
set(com.velmara.platform.installer_BUNDLE ${INSTALLER_APP})
set(com.velmara.platform.installer_SOURCE_ICON
    ${CMAKE_SOURCE_DIR}/installer/bundle/Contents/Resources/AppIcon.png)
set(com.velmara.platform.installer_COMMAND velmara-installer)

# The update's version, as the updater's bundle gives it.
file(READ ${CMAKE_SOURCE_DIR}/resources/bundle/Contents/Info.plist UPDATE_INFO_PLIST)
string(REGEX MATCH "<key>CFBundleShortVersionString</key>[ \t\r\n]*<string>([^<]+)</string>"
       _ "${UPDATE_INFO_PLIST}")
set(UPDATE_VERSION ${CMAKE_MATCH_1})

# The bundle's own desktop entry starts this build's bundle: it stays in the
# build tree, and the installed entry takes its place.
set(DESKTOP_EXEC ${UPDATE_APP}/Contents/MacOS/Update)
set(DESKTOP_ICON ${UPDATE_APP}/Contents/Resources/AppIcon.png)
configure_file(${PACKAGING}/com.velmara.update.desktop.in ${PACKAGING_OUT}/bundle/com.velmara.update.desktop
               @ONLY)
add_custom_command(TARGET update_bundle POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PACKAGING_OUT}/bundle/com.velmara.update.desktop
          ${UPDATE_APP}/Contents/Resources/
  VERBATIM)

# The icons at every size a desktop asks for.
add_executable(ScaleIcon ${PACKAGING}/ScaleIcon.cpp)
target_compile_options(ScaleIcon PRIVATE ${UPDATE_WARNINGS})
target_link_libraries(ScaleIcon PRIVATE PNG::PNG)
set_target_properties(ScaleIcon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(UPDATE_ICON_SIZES 16 24 32 48 64 128 256)
set(UPDATE_ICONS)
foreach(id ${UPDATE_APP_IDS})
  foreach(size ${UPDATE_ICON_SIZES})
    set(icon ${PACKAGING_OUT}/icons/${size}x${size}/apps/${id}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}/icons/${size}x${size}/apps
      COMMAND ScaleIcon ${${id}_SOURCE_ICON} ${size} ${icon}
      DEPENDS ScaleIcon ${${id}_SOURCE_ICON} VERBATIM)
    list(APPEND UPDATE_ICONS ${icon})
  endforeach()
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${UPDATE_ICONS})

# The launchers: found by their own place, so the install may move.
file(RELATIVE_PATH LAUNCHER_TO_APPS /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${UPDATE_INSTALL_APPDIR})
configure_file(${PACKAGING}/velmara-update.in ${PACKAGING_OUT}/bin/velmara-update @ONLY)
file(CREATE_LINK ${LAUNCHER_TO_APPS}/Installer.app/Contents/MacOS/Installer
     ${PACKAGING_OUT}/bin/velmara-installer SYMBOLIC)
configure_file(${PACKAGING}/com.velmara.update.metainfo.xml.in
               ${PACKAGING_OUT}/com.velmara.update.metainfo.xml @ONLY)

# --- the install ------------------------------------------------------------
foreach(bundle Update Installer)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${bundle}.app DESTINATION ${UPDATE_INSTALL_APPDIR}
          USE_SOURCE_PERMISSIONS
          REGEX "/${bundle}.app/Contents/(MacOS|PlugIns)$" EXCLUDE
          PATTERN "*.desktop" EXCLUDE)
  install(TARGETS ${bundle} RUNTIME DESTINATION ${UPDATE_INSTALL_APPDIR}/${bundle}.app/Contents/MacOS)
  foreach(module terminalbackend gtkbackend)
    if(TARGET ${module})
      install(TARGETS ${module}
              LIBRARY DESTINATION ${UPDATE_INSTALL_APPDIR}/${bundle}.app/Contents/PlugIns)
    endif()
  endforeach()
endforeach()
install(PROGRAMS ${PACKAGING_OUT}/bin/velmara-update DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_OUT}/bin/velmara-installer DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PACKAGING_OUT}/com.velmara.update.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${UPDATE_ICON_SIZES})
  foreach(id ${UPDATE_APP_IDS})
    install(FILES ${PACKAGING_OUT}/icons/${size}x${size}/apps/${id}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()
# A desktop entry names the launcher by its installed path: written at
# install time, when the prefix is known for certain, straight into the
# destination (two installs at once share nothing in the build tree).
foreach(id ${UPDATE_APP_IDS})
  install(CODE "
    set(DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${${id}_COMMAND}\")
    set(DESKTOP_ICON ${id})
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${id}.desktop\")
    file(READ \"${PACKAGING}/${id}.desktop.in\" template)
    file(CONFIGURE OUTPUT \"\${entry}\" CONTENT \"\${template}\" @ONLY)
    message(STATUS \"Installing: \${entry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
  ")
endforeach()

# The manual pages and the package's own documents, compressed as Debian
# has them.
set(UPDATE_DOCUMENTS)
foreach(document changelog velmara-update.1 velmara-installer.1)
  add_custom_command(OUTPUT ${PACKAGING_OUT}/${document}.gz
    COMMAND gzip -9nc ${PACKAGING}/${document} > ${PACKAGING_OUT}/${document}.gz
    DEPENDS ${PACKAGING}/${document} VERBATIM)
  list(APPEND UPDATE_DOCUMENTS ${PACKAGING_OUT}/${document}.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${UPDATE_DOCUMENTS})
install(FILES ${PACKAGING}/copyright ${PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmara-update)
install(FILES ${PACKAGING_OUT}/velmara-update.1.gz ${PACKAGING_OUT}/velmara-installer.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
