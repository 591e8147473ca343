// The receipt of an install: package identifier and version, destination,
// date, and the files installed with their digests (and the paths removed),
// as a property list in the user's data folder:
// $XDG_DATA_HOME/Installer/Receipts/<identifier>-<place>.plist
// (XDG_DATA_HOME when it is an absolute path, else ~/.local/share), one for
// each package and destination: <place> is the first 16 hexadecimal digits of
// the SHA-256 of the destination's path.
#pragma once

#include <ctime>
#include <string>

#include "FileAccess.h"
#include "InstallResult.h"
#include "Package.h"

// The receipt's path for a package identifier and a destination; empty when
// there is no home.
std::string ReceiptPath(const std::string& identifier, const std::string& destination);

// The receipt's text.
std::string ReceiptText(const Package& package, const std::string& destination, time_t when);

// Writes the receipt under its pending name (the path and ".installing"),
// making its folders, durably (or for the caller to flush, with
// PendingReceiptPlaces): it is on the disk before the game is replaced, so
// that the install cannot end without it. Commit gives it its real name, on
// the disk when it answers 0.
bool PrepareReceipt(const std::string& path, const std::string& text, InstallResult* result,
                    bool durable = true);
// The pending receipt and its folder, to be flushed, through `folder` (the
// folder opened, for the caller to close); false, with errno set, when it
// cannot be opened.
bool PendingReceiptPlaces(const std::string& path, int* folder, std::vector<FlushPlace>* places);
// Answers 0 or an errno value; a pending receipt that is not there counts as
// done when the receipt itself is.
int CommitReceipt(const std::string& path);
void DiscardReceipt(const std::string& path);
// The note for a receipt that could not be put in place once the game was
// replaced: its pending form stays, for the next run to put in place.
std::string ReceiptNotWritten(const std::string& path, int error);
