// Receipts in the user's data folder.
#include "Receipt.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Digest.h"
#include "FileAccess.h"

namespace {

// Works out where a receipt lives, builds its property-list text and puts it in place in two
// stages. PrepareReceipt makes the folders and writes the text under a pending name; CommitReceipt
// later renames it to the final path, and DiscardReceipt removes only the pending file. The suffix
// here ties these to PendingReceiptPlaces, which serves a caller that prepared the receipt without
// durable and flushes it by itself.
constexpr const char* kPending = ".installing";

// An absolute XDG_DATA_HOME wins, then an absolute HOME, then the user's passwd entry; relative
// values are passed over. The answer is empty when none of them gives a path.
std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] == '/' ? home : "";
  if (base.empty()) {
    if (struct passwd* entry = getpwuid(getuid())) {
      if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/') base = entry->pw_dir;
    }
  }
  return base.empty() ? base : base + "/.local/share";
}

// Quotes are left as they are, since the text goes between tags and not into an attribute.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string KeyString(const char* key, const std::string& value, const char* indent) {
  return std::string(indent) + "<key>" + key + "</key>\n" + indent + "<string>" + Escaped(value) +
         "</string>\n";
}

// Makes each missing folder of the path, as the data folder's rules say: 0700.
int MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the root's slash: "/a/b" makes "/a", then "/a/b" when no slash
  // is left.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    // A plain file in the way also gives EEXIST; the next mkdir below it, or the caller's open
    // with O_DIRECTORY, then fails.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

int SyncFolderOf(const std::string& path) {
  std::string folder = path.substr(0, path.rfind('/'));
  int fd = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // errno is saved before close can change it.
  int error = fd < 0 || fsync(fd) != 0 ? errno : 0;
  if (fd >= 0) close(fd);
  return error;
}

}  // namespace

std::string ReceiptPath(const std::string& identifier, const std::string& destination) {
  std::string data = DataHome();
  Sha256 digest;
  if (data.empty() || !digest.Ready()) return {};
  // The path is digested as spelled: "/opt/game" and "/opt/game/" give two different receipts.
  digest.Update(destination.data(), destination.size());
  return data + "/Installer/Receipts/" + identifier + "-" + digest.Finish().substr(0, 16) +
         ".plist";
}

std::string ReceiptText(const Package& package, const std::string& destination, time_t when) {
  char date[32];
  struct tm utc;
  gmtime_r(&when, &utc);
  // The time is UTC, as the Z says, whatever the machine's time zone.
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n<dict>\n";
  text += KeyString("PackageIdentifier", package.identifier, "\t");
  text += KeyString("PackageVersion", package.version, "\t");
  text += KeyString("InstallDestination", destination, "\t");
  text += std::string("\t<key>InstallDate</key>\n\t<date>") + date + "</date>\n";
  text += "\t<key>InstalledFiles</key>\n\t<array>\n";
  // Indexed by the number of the EntryType, so the names must stand in the enum's order.
  static const char* const kTypes[] = {"folder", "file", "link"};
  for (const BomEntry& entry : package.bom.Entries()) {
    text += "\t\t<dict>\n";
    text += KeyString("Path", entry.path, "\t\t\t");
    text += KeyString("Type", kTypes[static_cast<int>(entry.type)], "\t\t\t");
    if (entry.type == EntryType::kFile) text += KeyString("SHA256", entry.sha256, "\t\t\t");
    text += "\t\t</dict>\n";
  }
  text += "\t</array>\n\t<key>RemovedPaths</key>\n\t<array>\n";
  for (const std::string& removed : package.removed) {
    text += "\t\t<string>" + Escaped(removed) + "</string>\n";
  }
  text += "\t</array>\n</dict>\n</plist>\n";
  return text;
}

bool PrepareReceipt(const std::string& path, const std::string& text, InstallResult* result,
                    bool durable) {
  size_t slash = path.rfind('/');
  int error =
      path.empty() || slash == std::string::npos ? ENOENT : MakeFolders(path.substr(0, slash));
  int folder = -1;
  if (error == 0) {
    folder = open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) error = errno;
  }
  if (error == 0) {
    error = WriteFileAtomically(folder, path.substr(slash + 1) + kPending, text, 0644, durable);
  }
  // Puts the pending name itself on the disk; flushing the file alone does not cover its entry in
  // the folder.
  if (error == 0 && durable && fsync(folder) != 0) error = errno;
  if (folder >= 0) close(folder);
  if (error == 0) return true;
  result->status = StatusForError(error, InstallStatus::kWriteFailed);
  result->subject = path.empty() ? std::string("$XDG_DATA_HOME") : path;
  result->detail = ErrorText(error);
  return false;
}

bool PendingReceiptPlaces(const std::string& path, int* folder, std::vector<FlushPlace>* places) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    errno = ENOENT;
    return false;
  }
  *folder =
      open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (*folder < 0) return false;
  // Both places share one descriptor, so it must stay open until the flush is over.
  places->push_back({*folder, path.substr(slash + 1) + kPending});
  places->push_back({*folder, ""});
  return true;
}

int CommitReceipt(const std::string& path) {
  if (path.empty()) return ENOENT;
  std::string pending = path + kPending;
  if (rename(pending.c_str(), path.c_str()) != 0) {
    // Saved because stat below may change errno, and the answer needs the rename's error.
    int error = errno;
    struct stat status;
    return error == ENOENT && stat(path.c_str(), &status) == 0 ? 0 : error;
  }
  // The receipt's name on the disk: the install is done.
  return SyncFolderOf(path);
}

void DiscardReceipt(const std::string& path) {
  // The result of unlink is not looked at, so a pending file that is already gone does no harm.
  if (!path.empty()) unlink((path + kPending).c_str());
}

std::string ReceiptNotWritten(const std::string& path, int error) {
  return "the receipt " + path + " could not be written (" + ErrorText(error) +
         "); the next run of the update writes it";
}
