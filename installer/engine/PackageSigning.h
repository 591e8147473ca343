// Signing a package: Contents/Manifest lists every file under Contents/ with
// its SHA-256 (Manifest.h), and Contents/Manifest.minisig is its minisign
// signature by the publisher's secret key, so that
// `minisign -Vm Contents/Manifest -p PUBLISHER.pub` verifies it. The package
// must be complete first: whatever is added to it afterwards is refused.
#pragma once

#include <string>

// The secret key is a file in minisign's unencrypted form (`minisign -G -W`).
// False, with why, when the package cannot be signed; the manifest and
// signature are each written whole or not at all; a package signed already,
// with the same key over the same files, is left as it is.
bool SignPackage(const std::string& packagePath, const std::string& secretKeyPath,
                 std::string* why);
