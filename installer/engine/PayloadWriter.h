// Making a package's payload: everything in a folder laid out like the
// bundle it updates ("Contents/Info.plist", "Contents/MacOS/…") goes into
// Contents/Archive.pax.gz of the package, and each entry into its bill of
// materials, Contents/Archive.bom. Both are written whole or not at all.
#pragma once

#include <string>

bool WritePayload(const std::string& root, const std::string& packagePath, std::string* why);
