// A signed package's Contents/Manifest: one line for each file under
// Contents/ but the manifest and its signature, in sha256sum's form, so that
// `cd Contents && sha256sum -c Manifest` checks it:
//
//   <64 hexadecimal digits>  Info.plist
//   <64 hexadecimal digits>  Resources/English.lproj/Welcome.txt
//
// Names are relative to Contents/, follow the payload's rules for names
// (PayloadPath.h) and hold no backslash (which sha256sum would escape).
#pragma once

#include <map>
#include <string>
#include <string_view>

inline constexpr const char* kManifestName = "Manifest";
inline constexpr const char* kManifestSignatureName = "Manifest.minisig";
// The largest manifest read, and the most files it may list.
constexpr size_t kManifestMaxBytes = 1 << 20;
constexpr size_t kManifestMaxFiles = 4096;

// Each listed name with its SHA-256 (lowercase).
using Manifest = std::map<std::string, std::string, std::less<>>;

bool IsManifestPath(std::string_view path);
// False, with why (naming the line), when the text breaks any rule.
bool ParseManifest(std::string_view text, Manifest* manifest, std::string* why);
std::string FormatManifest(const Manifest& manifest);
