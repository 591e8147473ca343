// The payload written through descriptors.
#include "PayloadExtract.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileAccess.h"
#include "FileFinisher.h"
#include "PayloadPath.h"
#include "PayloadReader.h"
#include "StagingTree.h"

namespace {

// The folder an entry goes into, kept open while entries of the same folder
// follow one another (as the bill lists them).
class ParentFolder {
 public:
  explicit ParentFolder(const PayloadTarget& target) : mTarget(target) {}
  ~ParentFolder() {
    if (mFd >= 0) close(mFd);
  }
  // The folder's descriptor and the entry's name in it; -1 with errno set.
  int For(const BomEntry& entry, size_t index, std::string* name) {
    // Flat names are places in the whole bill, and folders count though none is made: a bill of
    // folder A, file A/x and link A/y gives the names "1" and "2". The root returned here belongs
    // to the caller, so it never goes into mFd, which the destructor closes.
    if (mTarget.flat) {
      *name = std::to_string(index);
      return mTarget.root;
    }
    // "a/b/c" gives the parent "a/b" and the name from byte 4, "c"; a top-level "c" has an empty
    // parent and no slash to skip, so its name starts at byte 0.
    std::string parent(ParentOf(entry.path));
    *name = entry.path.substr(parent.empty() ? 0 : parent.size() + 1);
    // The test on mFd is needed beside the path: mPath starts empty, which is also the parent of a
    // top-level entry. It also makes a folder that failed to open be tried again.
    if (mFd < 0 || parent != mPath) {
      if (mFd >= 0) close(mFd);
      mPath = parent;
      mFd = OpenBeneath(mTarget.root, parent, O_RDONLY | O_DIRECTORY);
    }
    return mFd;
  }

 private:
  const PayloadTarget& mTarget;
  std::string mPath;
  int mFd = -1;
};

class Writer {
 public:
  Writer(const Package& package, const PayloadTarget& target, InstallObserver* observer,
         InstallResult* result, std::vector<std::string>* written, WriteHook hook)
      : mPackage(package),
        mTarget(target),
        mParents(target),
        mObserver(observer),
        mResult(result),
        mWritten(written),
        mHook(hook) {}

  bool Run() {
    // What the reader refuses is the package's fault.
    mResult->subject = mPackage.path;
    PayloadReader reader(mPackage.bom);
    if (!reader.Open(mPackage.archive, mResult)) return false;
    for (;;) {
      const BomEntry* listed = nullptr;
      archive_entry* entry = nullptr;
      PayloadReader::Next next = reader.NextEntry(&listed, &entry, mResult);
      // The digests of the files' data are compared only as the reader reaches its end, so until
      // kEnd the files on the disk may still turn out wrong.
      if (next == PayloadReader::Next::kEnd) return Finished();
      if (next == PayloadReader::Next::kFailed) return false;
      // The names written are the bill's, checked: never what the
      // archive's header spells, whatever its character set.
      size_t index = static_cast<size_t>(listed - mPackage.bom.Entries().data());
      bool ok = listed->type == EntryType::kFile ? File(*listed, index, entry, &reader)
                                                 : Other(*listed, index);
      if (!ok) return false;
      // A file that failed after it was handed over stops the run here instead of at the payload's
      // end; Finished() then fetches the entry and its error.
      if (mFinisher.Failed()) return Finished();
      if (mHook != nullptr) mHook("entry-written");
    }
  }

 private:
  // The error comes in by value, so building the path shown cannot change the errno it was taken
  // from.
  bool Fail(const BomEntry& entry, int error) {
    std::string shown = mResult->destination + "/" + PercentEncode(entry.path);
    return RefuseWithError(mResult, InstallStatus::kWriteFailed, shown, error);
  }

  bool Other(const BomEntry& entry, size_t index) {
    if (entry.type == EntryType::kDirectory && mTarget.flat) return true;
    std::string name;
    int parent = mParents.For(entry, index, &name);
    if (parent < 0) return Fail(entry, errno);
    if (entry.type == EntryType::kLink) {
      // symlinkat fails with EEXIST where the name is taken, so a link never replaces what is
      // there.
      return symlinkat(entry.target.c_str(), parent, name.c_str()) == 0 || Fail(entry, errno);
    }
    // The walk that links the unchanged files in may have made it already.
    if (mkdirat(parent, name.c_str(), 0700) == 0) return true;
    struct stat status;
    // The look does not follow links: a symbolic link to a folder under this name is not a folder
    // here, and the entry fails.
    if (errno == EEXIST && fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(status.st_mode)) {
      return true;
    }
    return Fail(entry, errno == 0 ? EEXIST : errno);
  }

  bool File(const BomEntry& entry, size_t index, archive_entry* header, PayloadReader* reader) {
    std::string name;
    int parent = mParents.For(entry, index, &name);
    if (parent < 0) return Fail(entry, errno);
    int fd =
        openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(entry, errno);
    if (mObserver != nullptr) mObserver->Progress(mDone, mTotal, entry.path);
    bool ok = reader->ReadData(
        [&](const void* block, size_t size) {
          // Asked before each block, so a cancel takes effect within a file, after one block of
          // writing at most.
          if (mObserver != nullptr && mObserver->CancelRequested()) {
            mResult->status = InstallStatus::kCancelled;
            return false;
          }
          // write may take less than it was given: if 40000 of 65536 bytes go out, the next turn
          // starts at byte 40000 with 25536 left. An interrupted call is repeated from the same
          // place.
          for (size_t done = 0; done < size;) {
            ssize_t wrote = write(fd, static_cast<const char*>(block) + done, size - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) return Fail(entry, errno);
            done += static_cast<size_t>(wrote);
          }
          mDone += size;
          if (mObserver != nullptr) mObserver->Progress(mDone, mTotal, entry.path);
          if (mHook != nullptr) mHook("data-written");
          return true;
        },
        mResult);
    // The result is already set, by the block handler or by the reader. The descriptor has not
    // been handed over yet, so it is closed here.
    if (!ok) {
      close(fd);
      return false;
    }
    // From here on the descriptor is the finisher's and must not be used or closed here. The time
    // has to be read now, since libarchive reuses the header for the next entry; the pointer to
    // the bill's entry stays good, as the package outlives the writer.
    mFinisher.Hand(fd, InstalledMode(entry.mode), archive_entry_mtime(header), &entry);
    mWritten->push_back(mTarget.flat ? name : entry.path);
    return true;
  }

  // Every file finished; false, with the result set, when one could not be.
  bool Finished() {
    int error = 0;
    const BomEntry* failed = mFinisher.Finish(&error);
    return failed == nullptr || Fail(*failed, error);
  }

  const Package& mPackage;
  const PayloadTarget& mTarget;
  ParentFolder mParents;
  InstallObserver* mObserver;
  InstallResult* mResult;
  std::vector<std::string>* mWritten;
  WriteHook mHook;
  // Members are initialized in the order they are declared, so this must stay below mPackage.
  const uint64_t mTotal = mPackage.bom.FileBytes();
  uint64_t mDone = 0;
  FileFinisher mFinisher;
};

}  // namespace

bool ExtractPayload(const Package& package, const PayloadTarget& target, InstallObserver* observer,
                    InstallResult* result, std::vector<std::string>* written, WriteHook hook) {
  return Writer(package, target, observer, result, written, hook).Run();
}
