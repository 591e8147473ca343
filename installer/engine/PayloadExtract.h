// Writes the payload into the staging copy: every entry checked by the
// payload reader, then written by libarchive with its secure-extraction
// flags (no "..", no absolute names, never through a symbolic link), files
// always made new. Progress is told in bytes with the file being written.
#pragma once

#include <cstdint>

#include "InstallResult.h"
#include "Package.h"

// Told "data-written" after each block of a file and "entry-written" after
// each entry (for the tests of interrupted installs).
using WriteHook = void (*)(const char* point);

bool ExtractPayload(const Package& package, int staging, InstallObserver* observer,
                    InstallResult* result, WriteHook hook = nullptr);
