// The toolbox, as the updater sees it: one header for all of it.
#pragma once

#include <Carbon/AEDataModel.h>
#include <Carbon/CGImage.h>
#include <Carbon/CarbonEvents.h>
#include <Carbon/Controls.h>
#include <Carbon/Dialogs.h>
#include <Carbon/Files.h>
#include <Carbon/Folders.h>
#include <Carbon/Gestalt.h>
#include <Carbon/IBCarbonRuntime.h>
#include <Carbon/ImageCompression.h>
#include <Carbon/LaunchServices.h>
#include <Carbon/MacMemory.h>
#include <Carbon/MacWindows.h>
#include <Carbon/Menus.h>
#include <Carbon/Navigation.h>
#include <Carbon/Processes.h>
#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>
