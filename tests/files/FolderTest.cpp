// FindFolder: where the Applications folders are, and that the local one is
// never made.
#include <Carbon/Folders.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "files/FileTests.h"
#include "support/PrivateWorld.h"

namespace {

using FolderTest = PlatformTest;

// The folder FindFolder answered, as a path; its OSErr otherwise.
std::string Found(FSVolumeRefNum domain, Boolean create, OSErr* status) {
  FSVolumeRefNum volume = 0;
  SInt32 folderID = 0;
  *status = FindFolder(domain, kApplicationsFolderType, create, &volume, &folderID);
  // On failure the path is empty and the caller goes by the status alone.
  if (*status != noErr) return {};
  FSSpec fileSpec;
  FSRef ref;
  UInt8 path[4096];
  // A null name makes the spec stand for the folder itself. From there the way is spec, reference,
  // path, and a failure at any step ends the chain.
  if (FSMakeFSSpec(volume, folderID, nullptr, &fileSpec) != noErr ||
      FSpMakeFSRef(&fileSpec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr) {
    // The status stays noErr here, so this marker makes the caller's comparison of paths fail.
    return "<unreachable>";
  }
  return reinterpret_cast<char*>(path);
}

TEST_F(FolderTest, LocalApplicationsFolderFromTheSetting) {
  Scratch scratch;
  mkdir((scratch / "Apps").c_str(), 0755);
  struct Case {
    std::string setting;
    std::string expected;  // empty: fnfErr
  } cases[] = {
      {scratch / "Apps", scratch / "Apps"},
      {scratch / "Apps/", scratch / "Apps"},
      {scratch / "Missing", ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.setting);
    ScopedEnv env("TOOLBOX_APPLICATIONS", item.setting);
    for (FSVolumeRefNum domain : {kLocalDomain, kOnSystemDisk}) {
      OSErr status;
      std::string path = Found(domain, kCreateFolder, &status);
      if (item.expected.empty()) {
        EXPECT_EQ(status, fnfErr);
      } else {
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(path, item.expected);
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(scratch / "Missing")) << "the local folder was made";
}

// What FindFolder answers for the local domain and the system disk, the
// setting unset, with `root` as the root folder: a child that has the root
// to itself (a user namespace of its own lets it change its root) asks and
// writes each answer back, "status path". Empty, with why, when no child
// can have a root of its own here.
std::vector<std::string> FoundInRoot(const std::string& root, std::string* why) {
  int answers[2];
  if (pipe(answers) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return {};
  }
  pid_t child = fork();
  if (child == 0) {
    close(answers[0]);
    unsetenv("TOOLBOX_APPLICATIONS");
    if (chroot(root.c_str()) != 0 && (unshare(CLONE_NEWUSER) != 0 || chroot(root.c_str()) != 0))
      _exit(2);
    if (chdir("/") != 0) _exit(2);
    std::string text;
    for (FSVolumeRefNum domain : {kLocalDomain, kOnSystemDisk}) {
      OSErr status;
      std::string path = Found(domain, kCreateFolder, &status);
      text += std::to_string(status) + " " + path + "\n";
    }
    _exit(write(answers[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(answers[1]);
  std::string text;
  char buffer[512];
  for (ssize_t count; (count = read(answers[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, count);
  close(answers[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = WIFEXITED(status) && WEXITSTATUS(status) == 2
               ? "no root of its own can be made here (chroot, or a user namespace)"
               : "the child that asked ended with " + std::to_string(status);
    return {};
  }
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Without the setting, /Applications where it is a folder, else /opt; in a
// root of its own, whatever the machine's root holds. Neither is ever made.
TEST_F(FolderTest, LocalApplicationsFolderWithoutTheSetting) {
  struct Case {
    const char* what;
    std::vector<std::string> folders, files;  // in the root
    std::string answer;                       // for each domain
  } cases[] = {
      {"/Applications and /opt", {"Applications", "opt"}, {}, "0 /Applications"},
      {"/Applications alone", {"Applications"}, {}, "0 /Applications"},
      {"/opt alone", {"opt"}, {}, "0 /opt"},
      {"a file named /Applications", {"opt"}, {"Applications"}, "0 /opt"},
      {"neither", {}, {}, std::to_string(fnfErr) + " "},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    Scratch root;
    for (const std::string& folder : item.folders) mkdir((root / folder).c_str(), 0755);
    for (const std::string& file : item.files) WriteFile(root / file, "");
    std::string why;
    std::vector<std::string> answers = FoundInRoot(root.path(), &why);
    if (answers.empty()) {
      if (support::PrivateWorldRequired()) FAIL() << why;
      GTEST_SKIP() << why;
    }
    EXPECT_EQ(answers, std::vector<std::string>(2, item.answer));
    std::set<std::string> made(item.folders.begin(), item.folders.end()), found;
    made.insert(item.files.begin(), item.files.end());
    for (auto& entry : std::filesystem::directory_iterator(root.path()))
      found.insert(entry.path().filename());
    EXPECT_EQ(found, made) << "a folder was made";
  }
}

TEST_F(FolderTest, UserApplicationsFolderIsMadeOnlyWhenAsked) {
  Scratch scratch;
  // Moves the home folder into the scratch folder, so the Applications folder made below is not
  // put in the real one and goes when the test ends.
  ScopedEnv home("HOME", scratch.path());
  OSErr status;
  // Must run before the call that creates: the folder is still absent, so this shows that asking
  // without the create flag reports fnfErr.
  Found(kUserDomain, kDontCreateFolder, &status);
  EXPECT_EQ(status, fnfErr);
  EXPECT_EQ(Found(kUserDomain, kCreateFolder, &status), scratch / "Applications");
  EXPECT_EQ(status, noErr);
}

TEST_F(FolderTest, UnknownDomainsAndTypes) {
  FSVolumeRefNum volume = 0;
  SInt32 folderID = 0;
  EXPECT_EQ(FindFolder(kNetworkDomain, kApplicationsFolderType, false, &volume, &folderID), fnfErr);
  EXPECT_EQ(FindFolder(kLocalDomain, 'xxxx', false, &volume, &folderID), fnfErr);
  EXPECT_EQ(FindFolder(kLocalDomain, kApplicationsFolderType, false, nullptr, &folderID), paramErr);
  // The fault is armed for one call: the first FindFolder answers the injected status and the same
  // call repeated succeeds.
  FaultInject("FindFolder", -35, 1);
  EXPECT_EQ(FindFolder(kLocalDomain, kTemporaryFolderType, false, &volume, &folderID), -35);
  EXPECT_EQ(FindFolder(kLocalDomain, kTemporaryFolderType, false, &volume, &folderID), noErr);
}

}  // namespace
