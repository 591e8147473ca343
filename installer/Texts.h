// The installer's texts, from its bundle's strings in the user's language:
// the text of a key, formatted with up to two UTF-8 arguments (its %s).
#pragma once

#include <Carbon/Carbon.h>

#include <string>

#include "InstallResult.h"
#include "PackageSigner.h"

// The caller releases it; null when it cannot be made.
CFStringRef CopyInstallerText(const char* key, const char* first = "", const char* second = "");
// The same as UTF-8; empty when it cannot be made.
std::string InstallerText(const char* key, const char* first = "", const char* second = "");
// What an install's result says: what happened (the game and its version
// on success, else what failed) and what to do (on success, a note of
// what went wrong after the game was updated, if anything).
void DescribeResult(const InstallResult& result, std::string* what, std::string* advice);
// The same for a status of the window's own ("licence-refused").
void DescribeStatus(const std::string& status, std::string* what, std::string* advice);
// Who signed a package: "Signed by PUBLISHER (key ID)".
std::string SignerText(const PackageSigner& signer);
