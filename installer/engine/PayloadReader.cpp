// The payload's entries through libarchive, checked one by one.
#include "PayloadReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FileAccess.h"
#include "Package.h"
#include "PayloadPath.h"
#include "Utf8Names.h"

namespace {

// The payload file is read, and its files' data taken out, in blocks large
// enough that the threads which digest them are seldom woken; the data is
// handed on in smaller ones.
constexpr size_t kReadSize = 256 << 10;
// The most the sink gets in one call: a full read of 262144 bytes reaches it as four calls.
constexpr size_t kBlockSize = 64 << 10;

// For an unknown type the value returned means nothing, and the caller must look at `known`.
EntryType TypeOf(mode_t type, bool* known) {
  *known = true;
  switch (type) {
    case AE_IFDIR:
      return EntryType::kDirectory;
    case AE_IFREG:
      return EntryType::kFile;
    case AE_IFLNK:
      return EntryType::kLink;
    default:
      *known = false;
      return EntryType::kFile;
  }
}

}  // namespace

// The bill is held by reference, and mCurrent and mFiles point into it, so it must outlive the
// reader. Only gzip and tar are enabled, so libarchive refuses other formats. A failed allocation
// is reported on opening.
PayloadReader::PayloadReader(const BillOfMaterials& bom)
    : mBom(bom),
      mArchive(archive_read_new()),
      mDataDigest(std::make_unique<PipelinedDigest>(kReadSize)) {
  if (mArchive != nullptr) {
    archive_read_support_filter_gzip(mArchive);
    archive_read_support_format_tar(mArchive);
  }
}

PayloadReader::~PayloadReader() {
  if (mArchive != nullptr) archive_read_free(mArchive);
}

bool PayloadReader::Damaged(InstallResult* result, const std::string& detail) {
  result->status = InstallStatus::kPackageDamaged;
  result->detail = detail;
  return false;
}

bool PayloadReader::Unsafe(InstallResult* result, const std::string& detail) {
  result->status = InstallStatus::kPackageUnsafe;
  result->detail = detail;
  return false;
}

bool PayloadReader::Open(const PackageArchive& payload, InstallResult* result) {
  mExpected = payload.sha256;
  // Must exist before archive_read_open, which already calls ReadBlock to recognize the format.
  mFileDigest = std::make_unique<PipelinedDigest>(kReadSize, payload.fd);
  if (mArchive == nullptr || !mDataDigest->Ready() || !mFileDigest->Ready())
    return Damaged(result, "out of memory");
  if (archive_read_open(mArchive, this, nullptr, ReadBlock, nullptr) != ARCHIVE_OK) {
    return Damaged(result, archive_error_string(mArchive));
  }
  return true;
}

// libarchive's read callback, and also called directly by FinishFile. 0 means the end of the file;
// a failure is stored in the archive, where archive_error_string finds it.
la_ssize_t PayloadReader::ReadBlock(struct archive* archive, void* data, const void** block) {
  auto* reader = static_cast<PayloadReader*>(data);
  const char* read = nullptr;
  int error = 0;
  ssize_t got = reader->mFileDigest->NextRead(&read, &error);
  if (got < 0) {
    archive_set_error(archive, error, "%s", ErrorText(error).c_str());
    return ARCHIVE_FATAL;
  }
  *block = read;
  return got;
}

bool PayloadReader::FinishFile(InstallResult* result) {
  if (mFileDigest == nullptr || mExpected.empty()) return true;
  const void* block = nullptr;
  la_ssize_t got;
  // libarchive may stop at the end of the tar data, with bytes of the file left over. They are
  // read here only to be digested, since the digest covers the whole file.
  while ((got = ReadBlock(mArchive, this, &block)) > 0) {
  }
  if (got < 0) return Damaged(result, archive_error_string(mArchive));
  if (mFileDigest->Finish() != mExpected) {
    result->status = InstallStatus::kPackageUntrusted;
    result->detail =
        std::string("Contents/") + kPackageArchiveName + " was changed after it was signed";
    return false;
  }
  return true;
}

// No file digest is made here, so FinishFile has nothing to compare at the end. libarchive does
// not copy the bytes: they must stay in place while entries are read.
bool PayloadReader::OpenMemory(const void* bytes, size_t size, InstallResult* result) {
  if (!mDataDigest->Ready()) return Damaged(result, "out of memory");
  if (mArchive == nullptr || archive_read_open_memory(mArchive, bytes, size) != ARCHIVE_OK) {
    const char* why = mArchive == nullptr ? nullptr : archive_error_string(mArchive);
    return Damaged(result, why != nullptr ? why : "the payload cannot be read");
  }
  return true;
}

PayloadReader::Next PayloadReader::NextEntry(const BomEntry** bomEntry, archive_entry** entry,
                                             InstallResult* result) {
  Utf8Names names;
  // Cleared first, so that after the end or a refusal ReadData has no file to read.
  mCurrent = nullptr;
  int status = archive_read_next_header(mArchive, entry);
  if (status == ARCHIVE_EOF) {
    // Comparing counts is enough: a name gets into mSeen only once and only if the bill has it.
    // The loop merely finds the first missing one to name.
    if (mSeen.size() != mBom.Entries().size()) {
      for (const BomEntry& listed : mBom.Entries()) {
        if (mSeen.count(listed.path) == 0) {
          Damaged(result, listed.path + " is in the bill of materials but not in the payload");
          break;
        }
      }
      return Next::kFailed;
    }
    // The mismatch is the number of a message, and ReadData ends one message for each file it adds
    // to mFiles, so the same number finds the file.
    size_t mismatch = mDataDigest->Mismatch();
    if (mismatch != PipelinedDigest::kNone) {
      Damaged(result, PercentEncode(mFiles[mismatch]->path) +
                          " does not match its digest in the bill of materials");
      return Next::kFailed;
    }
    return FinishFile(result) ? Next::kEnd : Next::kFailed;
  }
  if (status != ARCHIVE_OK) {
    const char* why = archive_error_string(mArchive);
    Damaged(result, why != nullptr ? why : "the payload is damaged");
    return Next::kFailed;
  }

  const char* rawName = archive_entry_pathname_utf8(*entry);
  if (rawName == nullptr) rawName = archive_entry_pathname(*entry);
  std::string name = rawName != nullptr ? rawName : "";
  bool known = false;
  EntryType type = TypeOf(archive_entry_filetype(*entry), &known);
  // Tar writes a folder as "a/", the bill as "a". Only one slash is taken off, so "a//" still
  // fails the path check.
  if (type == EntryType::kDirectory && !name.empty() && name.back() == '/') name.pop_back();
  std::string shown = PercentEncode(name);

  // Asked apart from the type, because a hard link can be reported as a regular file.
  if (archive_entry_hardlink(*entry) != nullptr) {
    Unsafe(result, shown + " is a hard link");
    return Next::kFailed;
  }
  if (!known) {
    Unsafe(result, shown + " is a device, a pipe or a socket");
    return Next::kFailed;
  }
  // Must be refused here: the comparison of modes below keeps only 0777, so 04755 would pass there
  // as 0755.
  if ((archive_entry_mode(*entry) & 07000) != 0) {
    Unsafe(result, shown + " has a set-user-ID, set-group-ID or sticky bit");
    return Next::kFailed;
  }
  if (!IsSafePayloadPath(name)) {
    Unsafe(result, shown + " names a place outside the game");
    return Next::kFailed;
  }
  const char* target = type == EntryType::kLink ? archive_entry_symlink_utf8(*entry) : nullptr;
  if (type == EntryType::kLink && target == nullptr) target = archive_entry_symlink(*entry);
  // A missing target is refused here too, which the comparison with the bill's target below relies
  // on.
  if (type == EntryType::kLink && (target == nullptr || !LinkStaysInside(name, target))) {
    Unsafe(result, shown + " is a link that leads out of the game");
    return Next::kFailed;
  }

  const BomEntry* listed = mBom.Find(name);
  if (listed == nullptr) {
    Damaged(result, shown + " is not in the bill of materials");
    return Next::kFailed;
  }
  // insert tells whether the name was new; a second entry of the same name would otherwise be
  // handed out again.
  if (!mSeen.insert(name).second) {
    Damaged(result, shown + " is in the payload twice");
    return Next::kFailed;
  }
  mode_t mode = archive_entry_perm(*entry) & 0777;
  // A link's mode is not compared, only its target.
  bool matches = listed->type == type && (type == EntryType::kLink || listed->mode == mode);
  if (matches && type == EntryType::kFile) {
    // A header without a size would read as 0 and match an empty file, so the size must be set.
    // ReadData counts the real bytes again.
    matches = archive_entry_size_is_set(*entry) &&
              static_cast<uint64_t>(archive_entry_size(*entry)) == listed->size;
  }
  if (matches && type == EntryType::kLink) matches = listed->target == target;
  if (!matches) {
    Damaged(result, shown + " does not match its bill of materials");
    return Next::kFailed;
  }
  // Set only once every check has passed, as this is what lets ReadData hand out data.
  mCurrent = listed;
  *bomEntry = listed;
  return Next::kEntry;
}

bool PayloadReader::ReadData(const std::function<bool(const void*, size_t)>& sink,
                             InstallResult* result) {
  // Folders and links have no data: this succeeds without calling the sink.
  if (mCurrent == nullptr || mCurrent->type != EntryType::kFile) return true;
  uint64_t total = 0;
  for (;;) {
    char* block = mDataDigest->NextBuffer();
    la_ssize_t got = archive_read_data(mArchive, block, mDataDigest->BlockSize());
    if (got < 0) {
      const char* why = archive_error_string(mArchive);
      return Damaged(result, PercentEncode(mCurrent->path) + ": " +
                                 (why != nullptr ? why : "the payload is damaged"));
    }
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    // Checked before the block is digested or handed on, so the sink never gets more than the
    // bill's size: with 100 listed and two reads of 60, the second makes 120 and only the first 60
    // are passed on.
    if (total > mCurrent->size) {
      return Damaged(result, PercentEncode(mCurrent->path) + " is longer than its bill says");
    }
    // The digest and the sink work from the same buffer, possibly at once, so nothing may write to
    // the block after this.
    mDataDigest->Add(static_cast<size_t>(got));
    // 150000 bytes go out as 65536, 65536 and 18928.
    for (size_t done = 0; done < static_cast<size_t>(got); done += kBlockSize) {
      if (!sink(block + done, std::min(kBlockSize, static_cast<size_t>(got) - done))) return false;
    }
  }
  if (total != mCurrent->size) {
    return Damaged(result, PercentEncode(mCurrent->path) + " is shorter than its bill says");
  }
  // These two lines belong together, one message to one file in the same order. An empty file also
  // ends its message, without any block, so the numbers stay in step.
  mDataDigest->EndMessage(mCurrent->sha256);
  mFiles.push_back(mCurrent);
  return true;
}
