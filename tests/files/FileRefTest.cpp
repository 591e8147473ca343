// File references: made from paths and URLs, turned back into both, refused
// when they are not ours.
#include <Carbon/Files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "CFURLInternal.h"
#include "files/FileTests.h"

namespace {

using FileRefTest = PlatformTest;

// EXPECT rather than ASSERT, since gtest's fatal checks return without a value and so cannot stand
// in a function that returns one. A failure is labelled with the path and the test goes on.
FSRef RefOf(const std::string& path) {
  FSRef ref;
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
      << path;
  return ref;
}

std::string PathOf(const FSRef& ref) {
  UInt8 path[4096];
  // The marker has no leading slash, so it can never equal the absolute paths the tests compare
  // against, and a failed conversion shows up as a plain mismatch.
  if (FSRefMakePath(&ref, path, sizeof path) != noErr) return "<none>";
  return reinterpret_cast<char*>(path);
}

TEST_F(FileRefTest, RoundTripsBetweenPathsURLsAndReferences) {
  Scratch scratch;
  WriteFile(scratch / "Game Data.txt", "x");
  mkdir((scratch / "Folder").c_str(), 0755);
  // The link's target does not exist. The reference must stand for the link itself, so making one
  // cannot depend on following it, and the link counts as no folder.
  symlink("missing", (scratch / "dangling").c_str());
  struct Case {
    std::string path;
    bool isFolder;
  } cases[] = {{scratch / "Game Data.txt", false},
               {scratch / "Folder", true},
               {scratch / "dangling", false},
               {"/", true}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.path);
    FSRef ref;
    // Starts as the opposite of the expected answer, so a call that succeeds without setting the
    // flag fails the check below.
    Boolean isDirectory = !item.isFolder;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(item.path.c_str()), &ref, &isDirectory),
              noErr);
    EXPECT_EQ(isDirectory, item.isFolder);
    EXPECT_EQ(PathOf(ref), item.path);

    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(host::URLGetPOSIXPath(url), item.path.c_str());
    EXPECT_EQ(CFURLHasDirectoryPath(url), item.isFolder);
    FSRef again;
    ASSERT_TRUE(CFURLGetFSRef(url, &again));
    // Stricter than FSCompareFSRefs: going from path to reference to URL and back must give the
    // very same bytes, not just a reference that compares equal.
    EXPECT_EQ(std::memcmp(&ref, &again, sizeof ref), 0);
    EXPECT_EQ(FSCompareFSRefs(&ref, &again), noErr);
    CFRelease(url);
  }
}

TEST_F(FileRefTest, PathsAreMadeAbsoluteAndTidy) {
  Scratch scratch;
  mkdir((scratch / "a").c_str(), 0755);
  // Each part tests one rule: the double slash collapses, "." drops out, ".." undoes the first
  // "a", and the closing slash goes, which leaves the scratch path plus "/a".
  std::string messy = scratch.path() + "//a/./../a/";
  EXPECT_EQ(PathOf(RefOf(messy)), scratch / "a");

  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  FSRef relative;
  OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>("a"), &relative, nullptr);
  // The old working directory comes back before the status is checked. A failed ASSERT leaves the
  // function at once, and the tests after it would then run inside a folder that Scratch has
  // removed.
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_EQ(status, noErr);
  EXPECT_EQ(PathOf(relative), scratch / "a");
}

TEST_F(FileRefTest, WhatTheFileSystemCannotReachHasNoReference) {
  Scratch scratch;
  FSRef ref;
  EXPECT_EQ(
      FSPathMakeRef(reinterpret_cast<const UInt8*>((scratch / "none").c_str()), &ref, nullptr),
      fnfErr);
  // A URL can be made for a path with nothing behind it; only turning it into a reference needs
  // the item to exist.
  CFURLRef url = host::URLCreateWithPOSIXPath((scratch / "none").c_str(), false);
  ASSERT_NE(url, nullptr);
  EXPECT_FALSE(CFURLGetFSRef(url, &ref));
  CFRelease(url);

  // A reference to an item that has gone since gives no URL.
  WriteFile(scratch / "soon gone", "x");
  FSRef gone = RefOf(scratch / "soon gone");
  unlink((scratch / "soon gone").c_str());
  EXPECT_EQ(CFURLCreateFromFSRef(kCFAllocatorDefault, &gone), nullptr);
  FSCatalogInfo info;
  EXPECT_EQ(FSGetCatalogInfo(&gone, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), fnfErr);
}

TEST_F(FileRefTest, NameThatIsNotUTF8HasReferenceButNoURL) {
  Scratch scratch;
  // In UTF-8 the byte E9 opens a three-byte sequence, and here nothing follows it, so the name is
  // not valid text although the file system takes it.
  std::string path = scratch / "caf\xE9";
  WriteFile(path, "x");
  FSRef ref = RefOf(path);
  EXPECT_EQ(PathOf(ref), path);
  EXPECT_EQ(CFURLCreateFromFSRef(kCFAllocatorDefault, &ref), nullptr);
  HFSUniStr255 name;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, nullptr), noErr);
  ASSERT_EQ(name.length, 4);
  // "caf" gives three units and the stray byte becomes a single replacement character, hence the
  // length of 4. The path above keeps the raw byte.
  EXPECT_EQ(name.unicode[3], 0xFFFD);
}

TEST_F(FileRefTest, ReferencesNotMadeHereAreRefused) {
  Scratch scratch;
  FSRef genuine = RefOf(scratch.path());
  FSRef zeros{};
  FSRef flipped = genuine;
  flipped.hidden[4] ^= 1;  // another index, same checksum
  FSRef tail = genuine;
  // Changes the last of the 80 bytes and leaves the rest genuine, so a check that covers only the
  // leading fields would let this one through.
  tail.hidden[79] = 1;
  FSRef noise;
  // A fixed pattern, the same on every run: 11, 48, 85 and so on, wrapping at a byte, so that i =
  // 7 gives 270 and is stored as 14.
  for (size_t i = 0; i < sizeof noise.hidden; ++i)
    noise.hidden[i] = static_cast<UInt8>(i * 37 + 11);
  for (const FSRef* bad : {&zeros, &flipped, &tail, &noise}) {
    // Works on a copy because the list holds pointers to const, while FSResolveAliasFile takes a
    // reference it may rewrite.
    FSRef ref = *bad;
    FSCatalogInfo info;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), paramErr);
    EXPECT_EQ(CFURLCreateFromFSRef(kCFAllocatorDefault, &ref), nullptr);
    Boolean folder, aliased;
    EXPECT_EQ(FSResolveAliasFile(&ref, true, &folder, &aliased), paramErr);
    UInt8 path[64];
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), paramErr);
  }
  EXPECT_EQ(FSGetCatalogInfo(nullptr, kFSCatInfoVolume, nullptr, nullptr, nullptr, nullptr),
            paramErr);
}

TEST_F(FileRefTest, PathThatDoesNotFitIsRefused) {
  FSRef root = RefOf("/");
  // "/" needs two bytes with its terminating zero, so one byte is refused and the two-byte buffer
  // below is the smallest that fits.
  UInt8 small[1];
  EXPECT_EQ(FSRefMakePath(&root, small, sizeof small), paramErr);
  UInt8 fits[2];
  EXPECT_EQ(FSRefMakePath(&root, fits, sizeof fits), noErr);
  EXPECT_STREQ(reinterpret_cast<char*>(fits), "/");
}

}  // namespace
