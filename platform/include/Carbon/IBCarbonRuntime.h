// Nib files: menu bars and windows described in the bundle's resources.
#pragma once

#include <Carbon/MacWindows.h>
#include <Carbon/Menus.h>

typedef struct OpaqueIBNibRef* IBNibRef;

inline constexpr OSStatus kIBCarbonRuntimeCantFindNibFile = -10960;
inline constexpr OSStatus kIBCarbonRuntimeObjectNotOfRequestedType = -10961;
inline constexpr OSStatus kIBCarbonRuntimeCantFindObject = -10962;

// Opens "<name>.nib" among the main bundle's resources.
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNibRef);
void DisposeNibReference(IBNibRef nibRef);
// The menu bar outlives the nib reference.
OSStatus SetMenuBarFromNib(IBNibRef nibRef, CFStringRef name);
// The window starts hidden and outlives the nib reference.
OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow);
