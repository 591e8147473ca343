// Version text ("1.0.6", "2.1b3") packed as the toolbox packs versions:
// BCD major, minor and bug-fix nibbles, stage byte, pre-release revision.
#pragma once

#include <MacTypes.h>

#include <string_view>

namespace host {

// 0 when the text has no such form.
UInt32 PackVersionNumber(std::string_view text);

}  // namespace host
