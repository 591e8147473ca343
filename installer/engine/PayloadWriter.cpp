// Writing the payload and its bill of materials with libarchive.
#include "PayloadWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "BillOfMaterials.h"
#include "Digest.h"
#include "FileAccess.h"
#include "Package.h"
#include "PayloadPath.h"
#include "Utf8Names.h"

namespace {

// Walks a folder tree depth first, writing each entry to a gzip-compressed pax archive and listing
// it in a bill of materials. WritePayload opens the archive under a pending name and starts Writer
// at the root; Folder calls Item for each name, and Item calls Folder again for a subfolder. The
// methods share the archive, the bill and the caller's message string, which a failure fills as it
// ends the walk. The archive is closed before the bill is saved and the pending name gives way to
// the final one.
class Writer {
 public:
  Writer(struct archive* archive, std::string* why) : mArchive(archive), mWhy(why) {}

  bool Folder(const std::string& path, const std::string& relative) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return Fail(path, errno);
    while (struct dirent* item = readdir(dir)) {
      std::string name = item->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir gives names in no set order; sorting them makes the order of entries depend on the
    // names alone. The folder is already closed here, so the recursion below does not hold a
    // descriptor open for each level.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!Item(ChildPath(path, name), ChildPath(relative, name))) return false;
    }
    return true;
  }

  const BillOfMaterials& Bom() const { return mBom; }

 private:
  bool Fail(const std::string& what, int error) {
    *mWhy = what + ": " + ErrorText(error);
    return false;
  }

  bool ArchiveFailed(const std::string& what) {
    const char* why = archive_error_string(mArchive);
    *mWhy = what + ": " + (why != nullptr ? why : "cannot be written");
    return false;
  }

  bool Item(const std::string& path, const std::string& relative) {
    struct stat status;
    // lstat looks at a link itself, so a link to a folder is stored as a link and not walked into.
    if (lstat(path.c_str(), &status) != 0) return Fail(path, errno);
    BomEntry entry;
    entry.path = relative;
    // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
    entry.mode = status.st_mode & 07777;
    std::string data;
    if (S_ISDIR(status.st_mode)) {
      entry.type = EntryType::kDirectory;
    } else if (S_ISREG(status.st_mode)) {
      entry.type = EntryType::kFile;
      entry.size = static_cast<uint64_t>(status.st_size);
    } else if (S_ISLNK(status.st_mode)) {
      entry.type = EntryType::kLink;
      entry.mode = 0777;
      char target[4097];
      ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
      if (length < 0) return Fail(path, errno);
      // readlink adds no terminating null, so the length it answers sets the end of the target.
      entry.target.assign(target, static_cast<size_t>(length));
      entry.size = entry.target.size();
    } else {
      *mWhy = path + ": neither a file, a folder nor a link";
      return false;
    }

    archive_entry* header = archive_entry_new();
    if (header == nullptr) return Fail(path, ENOMEM);
    archive_entry_copy_pathname(header, relative.c_str());
    archive_entry_set_mtime(header, status.st_mtime, 0);
    archive_entry_set_uid(header, 0);
    archive_entry_set_gid(header, 0);
    archive_entry_set_perm(header, entry.mode);
    bool ok = true;
    switch (entry.type) {
      case EntryType::kDirectory:
        archive_entry_set_filetype(header, AE_IFDIR);
        break;
      case EntryType::kFile:
        archive_entry_set_filetype(header, AE_IFREG);
        archive_entry_set_size(header, static_cast<la_int64_t>(entry.size));
        break;
      case EntryType::kLink:
        archive_entry_set_filetype(header, AE_IFLNK);
        archive_entry_copy_symlink(header, entry.target.c_str());
        break;
    }
    if (archive_write_header(mArchive, header) != ARCHIVE_OK) ok = ArchiveFailed(relative);
    archive_entry_free(header);
    // The data must follow its own header and come before the next one. Data also fills in the
    // entry's digest, so the bill can take the entry only afterwards.
    if (ok && entry.type == EntryType::kFile) ok = Data(path, &entry);
    std::string problem;
    if (ok && !mBom.Add(entry, &problem)) {
      *mWhy = relative + ": " + problem;
      ok = false;
    }
    // A folder is added before what it holds, so parents come ahead of their children.
    if (ok && entry.type == EntryType::kDirectory) ok = Folder(path, relative);
    return ok;
  }

  bool Data(const std::string& path, BomEntry* entry) {
    // If the file was replaced after lstat, O_NOFOLLOW refuses a link and O_NONBLOCK keeps the
    // open from waiting on a FIFO.
    int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return Fail(path, errno);
    Sha256 digest;
    std::vector<char> block(256 << 10);
    uint64_t total = 0;
    bool ok = digest.Ready() || Fail(path, ENOMEM);
    while (ok) {
      ssize_t got = read(file, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = Fail(path, errno);
      if (got <= 0) break;
      digest.Update(block.data(), static_cast<size_t>(got));
      total += static_cast<uint64_t>(got);
      // The header has promised entry.size bytes and libarchive takes no more than that, so a file
      // that has grown gives a short count here and fails.
      if (archive_write_data(mArchive, block.data(), static_cast<size_t>(got)) != got) {
        ok = ArchiveFailed(path);
      }
    }
    close(file);
    // A file that has shrunk ends early: with 100 bytes promised and 80 read, the entry is
    // refused.
    if (ok && total != entry->size) {
      *mWhy = path + ": changed while it was read";
      ok = false;
    }
    entry->sha256 = digest.Finish();
    return ok;
  }

  struct archive* mArchive;
  std::string* mWhy;
  BillOfMaterials mBom;
};

}  // namespace

bool WritePayload(const std::string& root, const std::string& packagePath, std::string* why) {
  Utf8Names names;
  std::string contents = packagePath + "/Contents";
  std::string archivePath = contents + "/" + kPackageArchiveName;
  std::string pending = archivePath + ".part";
  struct archive* archive = archive_write_new();
  if (archive == nullptr) {
    *why = ErrorText(ENOMEM);
    return false;
  }
  // Leaving the time out of the gzip header keeps it from changing the bytes from one run to the
  // next.
  bool ok = archive_write_set_format_pax_restricted(archive) == ARCHIVE_OK &&
            archive_write_add_filter_gzip(archive) == ARCHIVE_OK &&
            archive_write_set_filter_option(archive, "gzip", "timestamp", nullptr) == ARCHIVE_OK &&
            archive_write_open_filename(archive, pending.c_str()) == ARCHIVE_OK;
  if (!ok) {
    const char* message = archive_error_string(archive);
    *why = pending + ": " + (message != nullptr ? message : "cannot be made");
  }
  Writer writer(archive, why);
  ok = ok && writer.Folder(root, "");
  // Closing flushes what the compressor still holds, so a full disk may show only here. An earlier
  // failure keeps its own message.
  if (archive_write_close(archive) != ARCHIVE_OK && ok) {
    const char* message = archive_error_string(archive);
    *why = pending + ": " + (message != nullptr ? message : "cannot be written");
    ok = false;
  }
  archive_write_free(archive);
  int folder = ok ? open(contents.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (ok && folder < 0) {
    *why = contents + ": " + ErrorText(errno);
    ok = false;
  }
  // The bill is written first: if that fails, the archive does not get its final name.
  if (ok) {
    if (int error = WriteFileAtomically(folder, kPackageBomName,
                                        FormatBillOfMaterials(writer.Bom()), 0644)) {
      *why = contents + "/" + kPackageBomName + ": " + ErrorText(error);
      ok = false;
    }
  }
  if (ok && rename(pending.c_str(), archivePath.c_str()) != 0) {
    *why = archivePath + ": " + ErrorText(errno);
    ok = false;
  }
  if (folder >= 0) close(folder);
  if (!ok) unlink(pending.c_str());
  return ok;
}
