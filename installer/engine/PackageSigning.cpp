// Writing a package's manifest and its signature.
#include "PackageSigning.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "ContentsWalk.h"
#include "Digest.h"
#include "FileAccess.h"
#include "Manifest.h"
#include "Minisign.h"

namespace {

constexpr size_t kMaxKeyFileBytes = 4096;

// The SHA-256 of an open file; false with errno when it cannot be read.
bool DigestFile(int fd, std::string* text) {
  Sha256 digest;
  if (!digest.Ready()) {
    // The caller reports errno after a false, so a digest that cannot start has to set one.
    errno = ENOMEM;
    return false;
  }
  std::vector<char> block(256 << 10);
  for (;;) {
    ssize_t got = read(fd, block.data(), block.size());
    // A read interrupted by a signal has not failed and is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    digest.Update(block.data(), static_cast<size_t>(got));
  }
  *text = digest.Finish();
  return true;
}

// Maps the path below Contents/ of each file the walk hands over to its digest, stopping at the
// first that fails, so after false the manifest is incomplete. The reason comes from the callback,
// or from the walk itself through the same `why`.
bool ListContents(int contents, Manifest* manifest, std::string* why) {
  WalkEnd end = WalkContents(
      contents,
      [&](int folder, const std::string& name, const std::string& relative) {
        if (!IsManifestPath(relative)) {
          *why = "Contents/" + relative + ": a name a manifest cannot list";
          return false;
        }
        int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        std::string digest;
        bool read = fd >= 0 && DigestFile(fd, &digest);
        // Reported before the close below, which may change errno.
        if (!read) *why = "Contents/" + relative + ": " + ErrorText(errno);
        if (fd >= 0) close(fd);
        if (read) (*manifest)[relative] = digest;
        return read;
      },
      why);
  return end == WalkEnd::kDone;
}

// Whether the package holds this manifest already, signed with this key: a
// package signed again unchanged stays byte for byte as it was.
bool AlreadySigned(int contents, const std::string& text, const MinisignSecretKey& key) {
  std::string manifest, signatureText, why;
  MinisignSignature signature;
  // A file that is missing or does not parse just gives false, and the package is then signed
  // anew. The signature is verified with the public half of this key, so one made with another key
  // over the same manifest does not count.
  return ReadRegularFile(contents, kManifestName, kManifestMaxBytes, &manifest) == 0 &&
         manifest == text &&
         ReadRegularFile(contents, kManifestSignatureName, kMaxKeyFileBytes, &signatureText) == 0 &&
         ParseSignature(signatureText, &signature, &why) &&
         VerifySignature(signature, PublicKeyOf(key), manifest, &why);
}

}  // namespace

bool SignPackage(const std::string& packagePath, const std::string& secretKeyPath,
                 std::string* why) {
  std::string keyText;
  MinisignSecretKey key;
  // The key is read and parsed first, so that a bad one is reported before the package is touched.
  if (int error = ReadRegularFile(AT_FDCWD, secretKeyPath, kMaxKeyFileBytes, &keyText)) {
    *why = secretKeyPath + ": " + ErrorText(error);
    return false;
  }
  if (!ParseSecretKey(keyText, &key, why)) {
    *why = secretKeyPath + ": " + *why;
    return false;
  }
  std::string contentsPath = packagePath + "/Contents";
  int contents = open(contentsPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (contents < 0) {
    *why = contentsPath + ": " + ErrorText(errno);
    return false;
  }
  Manifest manifest;
  bool ok = ListContents(contents, &manifest, why);
  std::string text = FormatManifest(manifest);
  // Has to come before a new signature is made: the trusted comment holds the current time, so
  // signing again would change the signature file although the contents had not changed.
  if (ok && AlreadySigned(contents, text, key)) {
    close(contents);
    return true;
  }
  // minisign's own trusted comment: when, and of which file.
  std::string comment =
      "timestamp:" + std::to_string(time(nullptr)) + "\tfile:" + kManifestName + "\thashed";
  std::string signature = ok ? SignMessage(key, text, comment) : std::string();
  if (ok && signature.empty()) {
    *why = "the signature cannot be made";
    ok = false;
  }
  // The signature is made before either file is written, so a failure to sign leaves the package
  // as it was. The manifest goes first; should writing the signature then fail, the next run finds
  // that the two do not match and writes both again.
  for (auto [name, bytes] : {std::pair<const char*, const std::string*>{kManifestName, &text},
                             {kManifestSignatureName, &signature}}) {
    if (!ok) break;
    if (int error = WriteFileAtomically(contents, name, *bytes, 0644)) {
      *why = contentsPath + "/" + name + ": " + ErrorText(error);
      ok = false;
    }
  }
  close(contents);
  return ok;
}
