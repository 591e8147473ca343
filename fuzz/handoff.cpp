// The path split and the hand-off writer, fed any path. The files go into a
// scratch folder of this process, never into the real hand-off directory.
#include <MacTypes.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Scratch.h"

bool SplitPath(char* path, char* appName, char* appFolder, char* parentFolder);
OSStatus WriteHandOffFiles(int directory, const char* appName, const char* appFolder,
                           const char* parentFolder);

namespace {

std::string ReadBack(int directory, const char* name) {
  std::string text;
  int file = openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  close(file);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The path buffer: 2048 bytes with its NUL; the path step fills it so.
  char path[2048];
  if (size >= sizeof path) return 0;
  memcpy(path, data, size);
  path[size] = 0;
  std::string original(path);

  char name[2048], folder[2048], parent[2048];
  if (!SplitPath(path, name, folder, parent)) {
    if (original.find('/') != std::string::npos) abort();
    return 0;
  }
  // The folder is the path up to its last '/', the name what follows it.
  if (std::string(folder) + name != original) abort();
  if (strchr(name, '/') != nullptr || folder[strlen(folder) - 1] != '/') abort();
  if (strncmp(parent, folder, strlen(parent)) != 0) abort();

  static const int directory =
      open(FuzzScratchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) abort();
  if (WriteHandOffFiles(directory, name, folder, parent) != noErr) abort();
  if (ReadBack(directory, "_AppName.txt") != std::string(name) + "\n") abort();
  if (ReadBack(directory, "_AppParent.txt") != std::string(parent) + "\n") abort();
  if (ReadBack(directory, "_GameDataName.txt") != "GameData\n") abort();
  return 0;
}
