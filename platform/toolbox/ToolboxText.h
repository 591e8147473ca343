// The toolbox's own texts (button titles, hints, the About box's lines), in
// the user's language: the table Toolbox.strings that every program's
// bundle carries beside its own strings.
#pragma once

#include <string>

// The text for a key of the table, as UTF-8; the key itself when the table
// lacks it.
std::string ToolboxText(const char* key);
