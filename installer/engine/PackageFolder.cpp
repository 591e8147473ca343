// Checking a package's signature and reading its files through descriptors.
#include "PackageFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ContentsWalk.h"
#include "DescriptorRead.h"
#include "Digest.h"
#include "FileAccess.h"
#include "Minisign.h"
#include "Package.h"
#include "PayloadPath.h"
#include "TrustedKeys.h"

namespace {

constexpr size_t kMaxSignatureBytes = 4096;
// The small files together: far above any real package.
constexpr size_t kMaxSmallFileBytes = 128 << 20;

std::string DigestOf(const std::string& bytes) {
  Sha256 digest;
  digest.Update(bytes.data(), bytes.size());
  return digest.Finish();
}

}  // namespace

PackageTrust PackageTrust::Installer(bool allowUntrusted) {
  PackageTrust trust;
  trust.keysFolder = InstallerTrustedKeysFolder();
  trust.allowUntrusted = allowUntrusted;
  return trust;
}

PackageArchive::~PackageArchive() {
  if (fd >= 0) close(fd);
}

PackageArchive::PackageArchive(PackageArchive&& other) noexcept
    : fd(other.fd), sha256(std::move(other.sha256)) {
  // Leaves the source without a descriptor; otherwise both destructors would close the same
  // number.
  other.fd = -1;
}

PackageArchive& PackageArchive::operator=(PackageArchive&& other) noexcept {
  // Moving an archive onto itself would otherwise close its descriptor and lose it.
  if (this != &other) {
    if (fd >= 0) close(fd);
    fd = other.fd;
    sha256 = std::move(other.sha256);
    other.fd = -1;
  }
  return *this;
}

// Runs the checks in a fixed order: CheckSignature loads the manifest and switches mChecking on,
// Walk hands the files to Take, and CheckListed then looks for entries that no file matched. A
// step that returns false has already set the result. With allowUntrusted a failed check of trust
// ends the comparing but not the reading, so the package can still open, with mSigner.trusted left
// false.
bool PackageFolder::Open(const std::string& path, const PackageTrust& trust,
                         InstallResult* result) {
  mPath = path;
  mAllowUntrusted = trust.allowUntrusted;
  int package = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (package < 0) {
    if (errno == ENOENT) return Refuse(result, InstallStatus::kPackageMissing, path, "");
    return Refuse(result, InstallStatus::kPackageUnreadable, path,
                  errno == ENOTDIR ? "it is no package folder" : ErrorText(errno));
  }
  int contents = openat(package, "Contents", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Kept before fstatat and close, either of which may change errno.
  int error = errno;
  struct stat status;
  // O_NOFOLLOW makes the open fail on a link, but the error may be the same as for a plain file in
  // the folder's place, so the entry itself is looked at to give the right reason.
  bool link = contents < 0 && fstatat(package, "Contents", &status, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISLNK(status.st_mode);
  close(package);
  if (link)
    return Refuse(result, InstallStatus::kPackageUnsafe, path, "Contents is a symbolic link");
  if (contents < 0) {
    return Refuse(
        result, InstallStatus::kPackageUnreadable, path,
        error == ENOENT || error == ENOTDIR ? "it is no package folder" : ErrorText(error));
  }
  bool ok =
      CheckSignature(contents, trust, result) && Walk(contents, result) && CheckListed(result);
  close(contents);
  // Still checking at this point means that nothing was distrusted: the signature held and the
  // files read matched their digests. The payload has not been read yet, so its digest is passed
  // on with it. Take found it listed, or checking would be off, so the find() below has an entry
  // to return.
  if (ok && mChecking) mSigner.trusted = true;
  if (ok && mChecking && mArchive.fd >= 0)
    mArchive.sha256 = mManifest.find(kPackageArchiveName)->second;
  return ok;
}

const std::string* PackageFolder::File(const std::string& name) const {
  auto found = mFiles.find(name);
  return found == mFiles.end() ? nullptr : &found->second;
}

// When untrusted packages are allowed, the first reason is the one kept for display, and turning
// mChecking off stops further comparisons. The true tells the caller to go on reading.
bool PackageFolder::Distrust(const std::string& why, InstallResult* result) {
  if (!mAllowUntrusted) return Refuse(result, InstallStatus::kPackageUntrusted, mPath, why);
  if (mSigner.untrustedWhy.empty()) mSigner.untrustedWhy = why;
  mChecking = false;
  return true;
}

// A link in place of the manifest or its signature is refused as any link is.
bool PackageFolder::ReadSignatureFile(int contents, const char* name, size_t maxBytes,
                                      std::string* bytes, int* error, InstallResult* result) {
  *error = ReadRegularFile(contents, name, maxBytes, bytes);
  struct stat status;
  if (*error == EINVAL && fstatat(contents, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(status.st_mode)) {
    return Refuse(result, InstallStatus::kPackageUnsafe, mPath,
                  std::string("Contents/") + name + " is a symbolic link");
  }
  // True means that no link was found, not that the file was read: the caller has still to look at
  // *error.
  return true;
}

// Goes from the signature to the key to the manifest, and parses the manifest only once its
// signature has held. mChecking is set as the last step, so an earlier exit through Distrust goes
// on with nothing to compare against.
bool PackageFolder::CheckSignature(int contents, const PackageTrust& trust, InstallResult* result) {
  std::string signatureText, manifestText, why;
  int error = 0;
  if (!ReadSignatureFile(contents, kManifestSignatureName, kMaxSignatureBytes, &signatureText,
                         &error, result)) {
    return false;
  }
  if (error == ENOENT) return Distrust("it is not signed", result);
  if (error != 0) {
    return Distrust(std::string(kManifestSignatureName) + ": " + ErrorText(error), result);
  }
  MinisignSignature signature;
  if (!ParseSignature(signatureText, &signature, &why)) {
    return Distrust(std::string(kManifestSignatureName) + ": " + why, result);
  }
  // Filled before the key is looked up, so that a package signed with an unknown key can still
  // show which one it names.
  mSigner.keyId = KeyIdText(signature.keyId);
  mSigner.trustedComment = signature.trustedComment;
  std::vector<MinisignPublicKey> keys;
  std::vector<std::string> skipped;
  if (!ReadTrustedKeys(trust.keysFolder, &keys, &skipped, &why)) {
    return Distrust("the installer's trusted keys cannot be used (" + why + ")", result);
  }
  auto key = std::find_if(keys.begin(), keys.end(), [&](const MinisignPublicKey& each) {
    return each.id == signature.keyId;
  });
  if (key == keys.end()) {
    return Distrust("it is signed with the key " + mSigner.keyId + ", which is not among them",
                    result);
  }
  mSigner.keyComment = key->comment;
  if (!ReadSignatureFile(contents, kManifestName, kManifestMaxBytes, &manifestText, &error, result))
    return false;
  if (error != 0) return Distrust(std::string(kManifestName) + ": " + ErrorText(error), result);
  if (!VerifySignature(signature, *key, manifestText, &why)) {
    return Distrust(std::string(kManifestName) + ": " + why, result);
  }
  if (!ParseManifest(manifestText, &mManifest, &why)) return Distrust(why, result);
  mChecking = true;
  return true;
}

bool PackageFolder::Walk(int contents, InstallResult* result) {
  std::string detail;
  switch (WalkContents(
      contents,
      [&](int folder, const std::string& name, const std::string& relative) {
        return Take(folder, name, relative, result);
      },
      &detail)) {
    case WalkEnd::kDone:
      return true;
    // Take has set the result already, with a more exact reason than could be given here.
    case WalkEnd::kStopped:
      return false;
    case WalkEnd::kUnreadable:
      return Refuse(result, InstallStatus::kPackageUnreadable, mPath, detail);
    case WalkEnd::kUnsafe:
      return Refuse(result, InstallStatus::kPackageUnsafe, mPath, detail);
  }
  return false;
}

// A file: read and compared with the manifest, or, for the payload, kept open.
bool PackageFolder::Take(int folder, const std::string& name, const std::string& relative,
                         InstallResult* result) {
  std::string shown = "Contents/" + PercentEncode(relative);
  // O_NONBLOCK keeps the open from waiting on a FIFO put in the file's place, and O_NOFOLLOW makes
  // it fail on a link. fstat then looks at what was opened and not at the name, which may lead
  // elsewhere by now.
  int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    int error = fd < 0 ? errno : EINVAL;
    if (fd >= 0) close(fd);
    return Refuse(result, InstallStatus::kPackageUnsafe, mPath,
                  shown + (error == ELOOP || error == EINVAL ? " changed as it was read"
                                                             : ": " + ErrorText(error)));
  }
  bool listed = mManifest.count(relative) != 0;
  // When Distrust answers true it has also switched mChecking off, which keeps the find() further
  // down from being dereferenced for an unlisted name.
  if (mChecking && !listed && !Distrust(shown + " is not listed in its manifest", result)) {
    close(fd);
    return false;
  }
  // The payload is not read here. Its descriptor passes to mArchive, which closes it, so this way
  // out has no close of its own.
  if (relative == kPackageArchiveName) {
    mArchive = PackageArchive();
    mArchive.fd = fd;
    return true;
  }
  std::string bytes;
  // The limit is what is left of the total shared by the small files, 128 << 20 = 134217728 bytes:
  // after files of 100000000 bytes together, 34217728 remain for the next.
  int error = ReadOpenFile(fd, kMaxSmallFileBytes - mBytes, &bytes);
  close(fd);
  if (error != 0) {
    return Refuse(
        result, InstallStatus::kPackageUnreadable, mPath,
        shown + ": " + (error == EFBIG ? "the package's files are too large" : ErrorText(error)));
  }
  if (mChecking && DigestOf(bytes) != mManifest.find(relative)->second &&
      !Distrust(shown + " was changed after it was signed", result)) {
    return false;
  }
  mBytes += bytes.size();
  mFiles.emplace(relative, std::move(bytes));
  return true;
}

// Finds what Walk cannot: a listed file that was not there. The payload is not in mFiles, so its
// open descriptor counts as found.
bool PackageFolder::CheckListed(InstallResult* result) {
  if (!mChecking) return true;
  for (const auto& [path, digest] : mManifest) {
    bool found = mFiles.count(path) != 0 || (path == kPackageArchiveName && mArchive.fd >= 0);
    if (!found &&
        !Distrust("Contents/" + PercentEncode(path) + " is listed in its manifest but missing",
                  result)) {
      return false;
    }
    // Distrust has ended the checking, so the first missing file settles it.
    if (!mChecking) return true;
  }
  return true;
}
