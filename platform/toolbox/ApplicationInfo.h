// What a front end shows of the running application: its name, the
// identifier a desktop knows it by, and its icon's file, all from the main
// bundle's Info.plist (in the user's language where InfoPlist.strings says),
// and the language of its texts.
#pragma once

#include <Carbon/Carbon.h>

#include <string>

// A string value of the main bundle's Info.plist, as UTF-8; empty when the
// key is missing or not a string.
std::string InfoDictionaryText(CFStringRef key);
// The name users know the program by: CFBundleName, else the executable's
// name, else the toolbox's "This application".
std::string ApplicationName();
// The name a desktop matches the program's windows by (their window class):
// CFBundleIdentifier, else the executable's name; empty when there is no
// main bundle.
std::string ApplicationIdentifier();
// The path of the bundle's icon (Resources/AppIcon.png), or empty.
std::string ApplicationIconPath();
// The code of the language the program's texts are in ("en", "fr"), which a
// front end's own texts follow.
std::string ApplicationLanguage();
