// An installer package as the engine reads it: a folder X.pkg/Contents/ with
// Info.plist, the payload Archive.pax.gz, its bill of materials Archive.bom,
// Resources/ with the welcome (and licence) texts per language, and the
// manifest of them all with its signature (PackageFolder.h).
//
// The package's Info.plist says where it installs, what it may update and
// what it removes; the engine knows no package by name:
//
//   InstallDestination   the folder and name of the game, read from hand-off
//     HandOffFolder        files: the folder that holds them (absolute),
//     FolderFile           the file whose line is the game's folder,
//     NameFile             the file whose line is the game's bundle name,
//     Expect               and files whose line must be a given text.
//   InstallRequirements  what the named bundle must be:
//     CFBundlePackageType, CFBundleSignature   its type and creator,
//     Resources            resources it must hold;
//                          and it must be older than the package's own
//                          CFBundleVersion, the version it brings.
//   InstallRemovedPaths  paths in the bundle the update removes.
#pragma once

#include <CoreFoundation/CFBundle.h>
#include <MacTypes.h>

#include <string>
#include <utility>
#include <vector>

#include "BillOfMaterials.h"
#include "InstallResult.h"
#include "PackageFolder.h"
#include "PackageSigner.h"

struct HandOffDeclaration {
  std::string folder;
  std::string folderFile;
  std::string nameFile;
  std::vector<std::pair<std::string, std::string>> expected;  // file, its line
};

struct InstallRequirements {
  OSType type = 0;
  OSType creator = 0;
  std::string versionBelow;  // the package's CFBundleVersion (Version.h)
  std::vector<std::string> resources;
};

struct Package {
  std::string path;  // the package folder
  std::string identifier;
  std::string name;  // CFBundleName, else the folder's name without ".pkg"
  std::string version;
  HandOffDeclaration handOff;
  InstallRequirements requirements;
  std::vector<std::string> removed;
  BillOfMaterials bom;
  PackageArchive archive;
  PackageSigner signer;
  // The texts a window shows, in the user's language, as they are in the
  // package; empty when absent.
  std::string welcomeText;
  std::string licenseText;
};

inline constexpr const char* kPackageArchiveName = "Archive.pax.gz";
inline constexpr const char* kPackageBomName = "Archive.bom";

// Reads and checks everything but the payload's data, which is checked as
// it is read (PayloadReader.h). False, with the result's status, subject and
// detail set, when the package cannot be used.
bool ReadPackage(const std::string& path, const PackageTrust& trust, Package* package,
                 InstallResult* result);

// A package folder's name without its ".pkg": "Update (US)".
std::string PackageDisplayName(const std::string& path);
// A bundle reference for the folder at a path, or null; the caller releases it.
CFBundleRef CreateBundleAtPath(const std::string& path);
// The POSIX path of a file URL; empty when it has none.
std::string PathOfURL(CFURLRef url);

// Reads the bytes of a package's Info.plist into the package (used by
// ReadPackage): all but the version number, which the bundle packs.
bool ParsePackageInfo(const std::string& bytes, Package* package, InstallResult* result);
