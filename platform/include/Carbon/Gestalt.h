// Gestalt: facts about the system.
#pragma once

#include <MacTypes.h>

enum { gestaltSystemVersion = 'sysv' };

// 'sysv' answers TOOLBOX_SYSTEM_VERSION (hexadecimal) when set, else the
// version this layer emulates; other selectors answer gestaltUndefSelectorErr.
OSErr Gestalt(OSType selector, SInt32* response);
