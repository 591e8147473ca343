// Which application opens a document: the first known bundle whose
// Info.plist claims the document's extension in CFBundleDocumentTypes
// (CFBundleTypeExtensions, compared without regard to ASCII case), the
// platform's own programs first, then the Applications folders' bundles.
#pragma once

#include <string>

// The claiming bundle's path; empty when none claims the extension or the
// document has none.
std::string ApplicationForDocument(const std::string& documentPath);

// The program in the bundle's Contents/MacOS/: its CFBundleExecutable, else
// the bundle's name without ".app"; empty when that is no executable file.
std::string BundleExecutable(const std::string& bundlePath);
