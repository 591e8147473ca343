// Writes the payload into the staging copy: every entry checked by the
// payload reader, then written by libarchive with its secure-extraction
// flags (no "..", no absolute names, never through a symbolic link), files
// always made new. Progress is told in bytes with the file being written.
#pragma once

#include <cstdint>

#include "InstallResult.h"
#include "Package.h"

// Called once per entry, after it is written (for the test hooks).
using EntryWrittenHook = void (*)();

bool ExtractPayload(const Package& package, int staging, InstallObserver* observer,
                    InstallResult* result, EntryWrittenHook hook = nullptr);
