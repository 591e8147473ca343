// File URLs over absolute POSIX paths.
#include <CoreFoundation/CFURL.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "Unicode.h"

// Builds file URL objects from paths and answers questions about them. Creation runs from a
// CFString or C string through NormalisePath, so the object holds an absolute path without ".",
// ".." or doubled slashes. The reading functions use a checked cast and give null or false for
// anything that is not a URL.
std::string __CFURL::Describe() const {
  // The stored path has no trailing slash, so a directory gets one here; the root already ends in
  // one.
  return "file://" + path + (isDirectory && path != "/" ? "/" : "");
}

CFTypeID CFURLGetTypeID() {
  static const CFTypeID id = host::TypeIDForName("CFURL");
  return id;
}

// Works on the text alone and does not resolve symbolic links. "/a/./b//../c" becomes "/a/c", and
// ".." at the root is dropped.
std::optional<std::string> host::NormalisePath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string absolute = path;
  if (path[0] != '/') {
    std::vector<char> directory(4096);
    while (getcwd(directory.data(), directory.size()) == nullptr) {
      // ERANGE means the buffer was too small, so it doubles from 4096 bytes; any other error, or
      // a failure with more than 1 MiB, gives up.
      if (errno != ERANGE || directory.size() > (1u << 20)) return std::nullopt;
      directory.resize(directory.size() * 2);
    }
    absolute = std::string(directory.data()) + "/" + path;
    if (absolute[0] != '/') return std::nullopt;
  }
  // These views point into absolute, which must not change until the parts are joined below.
  std::vector<std::string_view> parts;
  std::string_view rest = absolute;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Without this, "/" or "/.." would come out as an empty string.
  if (parts.empty()) return std::string("/");
  std::string normalised;
  for (std::string_view part : parts) {
    normalised += '/';
    normalised += part;
  }
  return normalised;
}

// The path need not exist, and isDirectory is the caller's word, not looked up on disk.
CFURLRef host::URLCreateWithPOSIXPath(const char* path, Boolean isDirectory) {
  if (path == nullptr || !host::IsValidUTF8(path)) return nullptr;
  try {
    std::optional<std::string> normalised = host::NormalisePath(path);
    if (!normalised) return nullptr;
    return new __CFURL(std::move(*normalised), isDirectory != 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
  const std::string* text = host::StringGetUTF8(filePath);
  if (text == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  return host::URLCreateWithPOSIXPath(text->c_str(), isDirectory);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
  auto* object = host::Cast<const __CFURL>(url, CFURLGetTypeID());
  if (object == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  return host::StringCreateWithUTF8(object->path);
}

const char* host::URLGetPOSIXPath(CFURLRef url) {
  auto* object = host::Cast<const __CFURL>(url, CFURLGetTypeID());
  return object == nullptr ? nullptr : object->path.c_str();
}

void host::URLNoteSeen(CFURLRef url, const struct stat& status) {
  // A later call replaces the status noted before.
  if (auto* object = host::Cast<__CFURL>(url, CFURLGetTypeID())) object->seen = status;
}

const struct stat* host::URLSeenStatus(CFURLRef url) {
  auto* object = host::Cast<const __CFURL>(url, CFURLGetTypeID());
  // The pointer leads into the URL object and must not outlive it; it is null until a status has
  // been noted.
  return object == nullptr || !object->seen ? nullptr : &*object->seen;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
  auto* object = host::Cast<const __CFURL>(url, CFURLGetTypeID());
  return object != nullptr && object->isDirectory;
}
