// Reading and checking the hand-off files.
#include "HandOff.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>

#include "FileAccess.h"
#include "PayloadPath.h"
#include "TrustedOwner.h"

namespace {

// Why a hand-off file's line is not the one the package expects.
std::string NotWanted(const std::string& line, const std::string& wanted) {
  return "it says \"" + line + "\" where \"" + wanted + "\" belongs";
}

// A hand-off line is a path: far below this.
constexpr size_t kHandOffMaxBytes = 4096;

// The one line of a hand-off file, without its line feed.
bool ReadLine(int folder, const HandOffDeclaration& handOff, const std::string& name,
              std::string* line, InstallResult* result) {
  // The joined path serves the messages only; the file itself is looked up by name in the open
  // folder.
  std::string path = handOff.folder + "/" + name;
  std::string bytes;
  uid_t owner = 0;
  int error = ReadRegularFile(folder, name, kHandOffMaxBytes, &bytes, 1, &owner);
  switch (error) {
    case 0:
      break;
    // A missing file gets a status of its own, with no detail; the other errors count as
    // untrusted.
    case ENOENT:
      return Refuse(result, InstallStatus::kHandOffMissing, path, "");
    case EINVAL:
      return Refuse(result, InstallStatus::kHandOffUntrusted, path,
                    "it is a link or no plain file");
    case EMLINK:
      return Refuse(result, InstallStatus::kHandOffUntrusted, path,
                    "it has more than one name (a hard link)");
    case EFBIG:
      return Refuse(result, InstallStatus::kHandOffUntrusted, path, "it is far too long");
    default:
      return Refuse(result, InstallStatus::kHandOffUntrusted, path, ErrorText(error));
  }
  // The folder is anyone's to write in: only the user's own files (or
  // root's) are the updater's.
  if (!IsTrustedOwner(owner)) {
    return Refuse(result, InstallStatus::kHandOffOtherUser, path, OwnerName(owner));
  }
  // The shortest line accepted is one character and its line feed, two bytes. The size is tested
  // first, so back() is not called on an empty string.
  if (bytes.size() < 2 || bytes.back() != '\n') {
    return Refuse(result, InstallStatus::kHandOffUntrusted, path, "it holds no line");
  }
  bytes.pop_back();
  // One line feed is gone by now, so "a\nb\n" arrives here as "a\nb", and the line feed still
  // inside it marks a second line.
  if (!IsCleanText(bytes)) {
    return Refuse(result, InstallStatus::kHandOffUntrusted, path,
                  "it holds more than one line or characters no path has");
  }
  *line = bytes;
  return true;
}

// An absolute folder with a trailing '/', no empty, "." or ".." component.
bool PlainFolder(const std::string& line, std::string* folder) {
  if (line.empty() || line[0] != '/' || line.back() != '/') return false;
  // The root's one slash both opens and closes the line. It is answered here because the length
  // taken below, size minus two, would wrap around for a single character.
  if (line == "/") {
    *folder = "/";
    return true;
  }
  // For "/opt/games/", 11 characters, this takes the 9 of "opt/games"; the folder is then stored
  // as "/opt/games".
  std::string inner = line.substr(1, line.size() - 2);
  if (!IsSafePayloadPath(inner)) return false;
  *folder = "/" + inner;
  return true;
}

// The ending matches in either case, so "Game.APP" passes, while ".app" alone is too short. The
// length test also has to precede the subtraction that finds the last four characters.
bool PlainBundleName(const std::string& line) {
  return IsSafePayloadPath(line) && line.find('/') == std::string::npos && line.size() > 4 &&
         strcasecmp(line.c_str() + line.size() - 4, ".app") == 0;
}

}  // namespace

bool ReadHandOff(const HandOffDeclaration& handOff, Destination* destination,
                 InstallResult* result) {
  int folder = open(handOff.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    // Kept at once, since building the strings for the refusal may change errno.
    int error = errno;
    if (error == ENOENT) return Refuse(result, InstallStatus::kHandOffMissing, handOff.folder, "");
    return Refuse(
        result, InstallStatus::kHandOffUntrusted, handOff.folder,
        error == ENOTDIR || error == ELOOP ? "it is a link or no folder" : ErrorText(error));
  }
  std::string folderLine, nameLine;
  // Reading stops at the first refusal, so the result keeps the reason of the file that failed
  // first.
  bool ok = ReadLine(folder, handOff, handOff.folderFile, &folderLine, result) &&
            ReadLine(folder, handOff, handOff.nameFile, &nameLine, result);
  for (size_t i = 0; ok && i < handOff.expected.size(); ++i) {
    const auto& [file, wanted] = handOff.expected[i];
    std::string line;
    ok = ReadLine(folder, handOff, file, &line, result);
    // The comparison is exact, case included.
    if (ok && line != wanted) {
      ok = Refuse(result, InstallStatus::kHandOffUntrusted, ChildPath(handOff.folder, file),
                  NotWanted(line, wanted));
    }
  }
  // The lines are in memory by now, so the folder is closed once, ahead of every later return.
  close(folder);
  if (!ok) return false;
  if (!PlainFolder(folderLine, &destination->folder)) {
    return Refuse(result, InstallStatus::kHandOffUntrusted,
                  handOff.folder + "/" + handOff.folderFile, "it names no plain absolute folder");
  }
  if (!PlainBundleName(nameLine)) {
    return Refuse(result, InstallStatus::kHandOffUntrusted, handOff.folder + "/" + handOff.nameFile,
                  "it names no application bundle");
  }
  destination->name = nameLine;
  // The root already is a slash and is left out of the join: "/" gives "/Game.app", "/opt/games"
  // gives "/opt/games/Game.app".
  destination->path =
      (destination->folder == "/" ? std::string() : destination->folder) + "/" + nameLine;
  result->destination = destination->path;
  return true;
}
