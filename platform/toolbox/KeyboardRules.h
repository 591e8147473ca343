// The rules of a key outside a modal session (InputKey in toolbox/Input.h).
#pragma once

#include <Carbon/Carbon.h>

#include "toolbox/KeyPress.h"

OSStatus ApplyKeyRules(const KeyPress& key);
