// A package's Contents/ as the installer reads it. Its signature is checked
// first: Contents/Manifest.minisig must be a signature of Contents/Manifest
// by one of the installer's trusted keys. Then every file under Contents/ is
// read once through a descriptor and compared with the manifest: nothing
// unlisted, nothing missing, no digest that differs, and no symbolic link or
// special file anywhere. The small files stay in memory, so that what the
// installer uses is what it checked; the payload stays open, and its digest
// is taken as it is read for the install (PayloadReader.h).
#pragma once

#include <map>
#include <string>

#include "InstallResult.h"
#include "Manifest.h"
#include "PackageSigner.h"

struct PackageTrust {
  std::string keysFolder;       // TrustedKeys.h
  bool allowUntrusted = false;  // a package that is not signed by a trusted key is read anyway

  // The running installer's own keys.
  static PackageTrust Installer(bool allowUntrusted = false);
};

// The payload file, open, and the digest its manifest gives it (empty when
// the package is not trusted). Closed with its owner.
class PackageArchive {
 public:
  PackageArchive() = default;
  ~PackageArchive();
  PackageArchive(PackageArchive&& other) noexcept;
  PackageArchive& operator=(PackageArchive&& other) noexcept;
  PackageArchive(const PackageArchive&) = delete;
  PackageArchive& operator=(const PackageArchive&) = delete;

  int fd = -1;
  std::string sha256;
};

class PackageFolder {
 public:
  // Opens and checks path/Contents. False, with the result's status, subject
  // and detail set, when the package cannot be used.
  bool Open(const std::string& path, const PackageTrust& trust, InstallResult* result);

  // A file's bytes (its name relative to Contents/), checked; null when
  // there is no such file (the payload is never among them).
  const std::string* File(const std::string& name) const;
  // The payload, handed over; its fd is -1 when the package has none.
  PackageArchive TakeArchive() { return std::move(mArchive); }
  const PackageSigner& Signer() const { return mSigner; }

 private:
  bool ReadSignatureFile(int contents, const char* name, size_t maxBytes, std::string* bytes,
                         int* error, InstallResult* result);
  bool CheckSignature(int contents, const PackageTrust& trust, InstallResult* result);
  bool Walk(int contents, InstallResult* result);
  bool Take(int folder, const std::string& name, const std::string& relative,
            InstallResult* result);
  bool CheckListed(InstallResult* result);
  // A refusal of trust: false, unless the package may be read untrusted.
  bool Distrust(const std::string& why, InstallResult* result);

  std::string mPath;
  bool mAllowUntrusted = false;
  bool mChecking = false;  // files are compared with the manifest
  Manifest mManifest;
  std::map<std::string, std::string> mFiles;
  size_t mBytes = 0;
  PackageArchive mArchive;
  PackageSigner mSigner;
};
