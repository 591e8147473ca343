// The toolbox, as the updater sees it: one header for all of it.
#pragma once

#include <Carbon/CGImage.h>
#include <Carbon/CarbonEvents.h>
#include <Carbon/Controls.h>
#include <Carbon/Dialogs.h>
#include <Carbon/Gestalt.h>
#include <Carbon/IBCarbonRuntime.h>
#include <Carbon/ImageCompression.h>
#include <Carbon/MacMemory.h>
#include <Carbon/MacWindows.h>
#include <Carbon/Menus.h>
#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

// Still being written; included once they exist.
#if __has_include(<Carbon/Files.h>)
#include <Carbon/Files.h>
#endif
#if __has_include(<Carbon/Folders.h>)
#include <Carbon/Folders.h>
#endif
#if __has_include(<Carbon/AEDataModel.h>)
#include <Carbon/AEDataModel.h>
#endif
#if __has_include(<Carbon/LaunchServices.h>)
#include <Carbon/LaunchServices.h>
#endif
#if __has_include(<Carbon/Processes.h>)
#include <Carbon/Processes.h>
#endif
#if __has_include(<Carbon/Navigation.h>)
#include <Carbon/Navigation.h>
#endif
