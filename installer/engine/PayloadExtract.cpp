// The payload written into the staging folder through archive_write_disk.
#include "PayloadExtract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "FileAccess.h"
#include "PayloadPath.h"
#include "PayloadReader.h"
#include "StagingTree.h"

namespace {

constexpr int kExtractFlags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_PERM |
                              ARCHIVE_EXTRACT_TIME;

// archive_write_disk works from the current folder: it is the staging folder
// while the payload is written, and the one before it afterwards.
class WorkingFolder {
 public:
  explicit WorkingFolder(int folder) : mSaved(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    mChanged = mSaved >= 0 && fchdir(folder) == 0;
  }
  ~WorkingFolder() {
    if (mChanged && fchdir(mSaved) != 0) {
      // The folder before is gone; the staging folder stays current.
    }
    if (mSaved >= 0) close(mSaved);
  }
  bool Changed() const { return mChanged; }

 private:
  int mSaved;
  bool mChanged = false;
};

// A failure to write `relative` in the staging copy, told as the game's file.
bool DiskError(struct archive* disk, const std::string& relative, InstallResult* result) {
  int error = archive_errno(disk);
  const char* why = archive_error_string(disk);
  std::string shown = result->destination + (relative.empty() ? "" : "/" + relative);
  InstallStatus status = StatusForError(error, InstallStatus::kWriteFailed);
  if (status != InstallStatus::kWriteFailed) return RefuseWithError(result, status, shown, error);
  return Refuse(result, status, shown, why != nullptr ? why : ErrorText(error));
}

}  // namespace

bool ExtractPayload(const Package& package, int staging, InstallObserver* observer,
                    InstallResult* result, WriteHook hook) {
  // What the reader refuses is the package's fault.
  result->subject = package.path;
  PayloadReader reader(package.bom);
  if (!reader.Open(package.archive, result)) return false;
  struct archive* disk = archive_write_disk_new();
  if (disk == nullptr) {
    result->status = InstallStatus::kWriteFailed;
    result->detail = ErrorText(ENOMEM);
    return false;
  }
  archive_write_disk_set_options(disk, kExtractFlags);
  WorkingFolder here(staging);
  bool ok = here.Changed();
  if (!ok) {
    result->status = InstallStatus::kWriteFailed;
    result->subject = result->destination;
    result->detail = ErrorText(errno);
  }
  const uint64_t total = package.bom.FileBytes();
  uint64_t done = 0;
  while (ok) {
    const BomEntry* listed = nullptr;
    archive_entry* entry = nullptr;
    PayloadReader::Next next = reader.NextEntry(&listed, &entry, result);
    if (next == PayloadReader::Next::kEnd) break;
    if (next == PayloadReader::Next::kFailed) {
      ok = false;
      break;
    }
    // The names written are the bill's, checked: never what the archive's
    // header spells, whatever its character set.
    archive_entry_copy_pathname(entry, listed->path.c_str());
    if (listed->type == EntryType::kLink) archive_entry_copy_symlink(entry, listed->target.c_str());
    // Folders stay open to the unchanged files linked in beside the payload;
    // they get their modes once the staging copy is complete.
    if (listed->type == EntryType::kDirectory) archive_entry_set_perm(entry, 0700);
    if (listed->type == EntryType::kFile)
      archive_entry_set_perm(entry, InstalledMode(listed->mode));
    std::string shown = PercentEncode(listed->path);
    if (archive_write_header(disk, entry) != ARCHIVE_OK) {
      ok = DiskError(disk, shown, result);
      break;
    }
    if (observer != nullptr && listed->type == EntryType::kFile) {
      observer->Progress(done, total, listed->path);
    }
    ok = reader.ReadData(
        [&](const void* block, size_t size) {
          if (observer != nullptr && observer->CancelRequested()) {
            result->status = InstallStatus::kCancelled;
            return false;
          }
          if (archive_write_data(disk, block, size) != static_cast<la_ssize_t>(size)) {
            return DiskError(disk, shown, result);
          }
          done += size;
          if (observer != nullptr) observer->Progress(done, total, listed->path);
          if (hook != nullptr) hook("data-written");
          return true;
        },
        result);
    if (ok && archive_write_finish_entry(disk) != ARCHIVE_OK) {
      ok = DiskError(disk, shown, result);
    }
    if (ok && hook != nullptr) hook("entry-written");
  }
  // The folders' modes and times are set as the writer closes.
  if (archive_write_close(disk) != ARCHIVE_OK && ok) {
    ok = DiskError(disk, "", result);
  }
  archive_write_free(disk);
  return ok;
}
