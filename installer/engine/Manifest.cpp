// Reading and writing the manifest's lines.
#include "Manifest.h"

#include "Digest.h"
#include "PayloadPath.h"

// Checks and converts the text that pairs each file name with its digest. ParseManifest goes line
// by line, tests every name with IsManifestPath and stops at the first fault, leaving the lines
// before it in the map. FormatManifest writes the map back in name order with lowercase digests
// and two spaces, so text that was parsed and formatted again may differ in bytes from what was
// read.
bool IsManifestPath(std::string_view path) {
  return IsSafePayloadPath(path) && path.find('\\') == std::string_view::npos &&
         path != kManifestName && path != kManifestSignatureName;
}

bool ParseManifest(std::string_view text, Manifest* manifest, std::string* why) {
  manifest->clear();
  if (text.size() > kManifestMaxBytes) {
    *why = "the manifest is too large";
    return false;
  }
  if (!text.empty() && text.back() != '\n') {
    *why = "the manifest's last line has no end";
    return false;
  }
  size_t number = 0;
  for (std::string_view line :
       SplitText(text.substr(0, text.empty() ? 0 : text.size() - 1), '\n')) {
    ++number;
    std::string digest(line.substr(0, 64));
    for (char& c : digest) {
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    // sha256sum marks a name read in binary mode with '*': the same here.
    bool separated = line.size() > 66 && line[64] == ' ' && (line[65] == ' ' || line[65] == '*');
    std::string_view path = separated ? line.substr(66) : std::string_view();
    if (!IsSha256Text(digest) || !separated || !IsManifestPath(path)) {
      *why = "line " + std::to_string(number) + " of the manifest is not a digest and a name";
      return false;
    }
    if (manifest->size() == kManifestMaxFiles) {
      *why = "the manifest lists too many files";
      return false;
    }
    if (!manifest->emplace(path, digest).second) {
      *why = "line " + std::to_string(number) + " of the manifest names a file again";
      return false;
    }
  }
  return true;
}

std::string FormatManifest(const Manifest& manifest) {
  std::string text;
  for (const auto& [path, digest] : manifest) {
    text.append(digest).append("  ").append(path).push_back('\n');
  }
  return text;
}
