// Writes the payload: every entry checked by the payload reader, then made
// through descriptors, beneath the folder it goes to and never through a
// symbolic link, each file new (never written through an old one) with the
// bill's mode, never writable by group or others. Each file's writing to
// the disk starts as soon as it is written, so that the flush before the
// commit finds most of it done. Progress is told in bytes with the file
// being written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InstallResult.h"
#include "Package.h"

// Told "data-written" after each block of a file and "entry-written" after
// each entry (for the tests of interrupted installs).
using WriteHook = void (*)(const char* point);

// Where the entries go. A tree: each at its path beneath `root`, folders
// made as they come (or taken as they are where they are there already) and
// left searchable and writable for the owner. Flat: each file and link at
// `root`/N, N its place in the bill of materials; folders are not made.
struct PayloadTarget {
  int root = -1;
  bool flat = false;
};

// `written` receives the path, beneath the root, of each file written.
bool ExtractPayload(const Package& package, const PayloadTarget& target, InstallObserver* observer,
                    InstallResult* result, std::vector<std::string>* written,
                    WriteHook hook = nullptr);
