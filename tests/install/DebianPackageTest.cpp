// The Debian package made from this build: its control file, its contents,
// its Depends against the shared libraries its programs link, lintian's
// verdict, and the programs it holds at work once unpacked into a root of
// the test's own.
#include <set>
#include <sstream>

#include "install/Installed.h"

namespace install_test {
namespace {

// Packs the build with cpack into a scratch folder, then checks the package from outside with the
// system's own tools. The helpers turn tool output into plain values: the sonames found in the
// unpacked programs are mapped to the packages that own them, and those are looked up among the
// names in Depends. The steps build on one another: the package must exist before its fields are
// read, and must be unpacked before its libraries are listed or its updater is run.
std::string Field(const fs::path& deb, const std::string& name) {
  Output run = RunProgram({"dpkg-deb", "--field", deb.string(), name});
  return run.out.empty() ? "" : run.out.substr(0, run.out.find_last_not_of('\n') + 1);
}

bool IsElf(const fs::path& path) {
  // is_regular_file follows links, so links are ruled out separately and a library is read once,
  // under its real name. The octal \177 is the byte 0x7F that starts the ELF magic.
  return fs::is_regular_file(path) && !fs::is_symlink(path) &&
         ReadFile(path).compare(0, 4, "\177ELF") == 0;
}

// The shared libraries the ELF files under the folder need, by soname.
std::set<std::string> NeededLibraries(const fs::path& folder) {
  std::set<std::string> needed;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!IsElf(entry.path())) continue;
    std::istringstream dynamic(RunProgram({"readelf", "--dynamic", entry.path().string()}).out);
    for (std::string line; std::getline(dynamic, line);) {
      // A wanted line ends like "(NEEDED) Shared library: [libz.so.1]", which gives libz.so.1.
      // Other entries, such as a SONAME, have brackets too, so the tag itself must be found.
      size_t open = line.find("(NEEDED)");
      size_t start = line.find('[', open), end = line.find(']', start);
      if (open != std::string::npos && end != std::string::npos)
        needed.insert(line.substr(start + 1, end - start - 1));
    }
  }
  return needed;
}

// The packages that hold a library of that name, as dpkg knows them
// ("libpng16-16"): libm.so.6 is in libc6, and in libc6-i386 too.
std::set<std::string> PackagesOf(const std::string& soname) {
  std::set<std::string> packages;
  for (const std::string& line :
       support::Lines(RunProgram({"dpkg-query", "--search", "*/" + soname}).out)) {
    // A line reads "libc6:amd64, libc6-i386: /path". Cutting at the first colon followed by a
    // space drops the path but keeps the architecture suffix, which the inner loop cuts at its own
    // colon, leaving libc6 and libc6-i386.
    std::istringstream names(line.substr(0, line.find(": ")));
    for (std::string name; std::getline(names, name, ',');) {
      size_t start = name.find_first_not_of(' ');
      if (start != std::string::npos) packages.insert(name.substr(start, name.find(':') - start));
    }
  }
  return packages;
}

// Keeps just the package names: "libc6 (>= 2.34), libgcc-s1" gives libc6 and libgcc-s1. Of
// alternatives written "a | b" only the first is kept. An empty text gives an empty set.
std::set<std::string> DependedOn(const std::string& depends) {
  std::set<std::string> names;
  std::istringstream list(depends);
  for (std::string item; std::getline(list, item, ',');) {
    size_t start = item.find_first_not_of(' ');
    names.insert(item.substr(start, item.find_first_of(" (", start) - start));
  }
  return names;
}

TEST(DebianPackage, IsCompleteCleanAndWorksOnceUnpacked) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-query", "readelf", "lintian"})
    ASSERT_NE(FindProgram(tool), "") << tool << " is not installed (scripts/install-deps)";
  ScratchDir scratch;
  std::string config = (fs::path(UPDATE_BUILD_DIR) / "CPackConfig.cmake").string();
  Output made =
      RunProgram({"cpack", "-G", "DEB", "--config", config, "-B", (scratch / "made").string()});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  std::string arch = RunProgram({"dpkg", "--print-architecture"}).out;
  // The tool ends its answer with a newline, which would otherwise end up in the file name below.
  arch = arch.substr(0, arch.find('\n'));
  fs::path deb = scratch / ("made/velmara-update_1.0.6_" + arch + ".deb");
  ASSERT_TRUE(fs::exists(deb)) << made.out;

  EXPECT_EQ(Field(deb, "Package"), "velmara-update");
  EXPECT_EQ(Field(deb, "Version"), "1.0.6");
  EXPECT_EQ(Field(deb, "Architecture"), arch);

  fs::path root = scratch / "root";
  ASSERT_EQ(RunProgram({"dpkg-deb", "--extract", deb.string(), root.string()}).status, 0);
  fs::path apps = root / "usr/lib/velmara";
  for (const char* file :
       {"usr/bin/velmara-update", "usr/bin/velmara-installer",
        "usr/share/applications/com.velmara.update.desktop",
        "usr/share/applications/com.velmara.platform.installer.desktop",
        "usr/share/metainfo/com.velmara.update.metainfo.xml",
        "usr/share/icons/hicolor/16x16/apps/com.velmara.update.png",
        "usr/share/doc/velmara-update/copyright", "usr/share/man/man1/velmara-update.1.gz"})
    EXPECT_TRUE(fs::exists(root / file)) << file;
  // The entry names the path under the real root, not under the scratch folder the package is
  // unpacked into.
  EXPECT_EQ(ReadEntry(root / "usr/share/applications/com.velmara.update.desktop")["Exec"],
            "/usr/bin/velmara-update");

  // Debian's own shared libraries, each a dependency that dpkg worked out.
  std::set<std::string> needed = NeededLibraries(root);
  // Also proves that the listing found something: with an empty set the loop over the needed
  // libraries would pass without checking anything.
  for (const char* library :
       {"libpng16.so.16", "libjpeg.so.62", "libz.so.1", "libpugixml.so.1", "libplist-2.0.so.3",
        "libarchive.so.13", "libstdc++.so.6", "libgtk-3.so.0", "libncursesw.so.6"})
    EXPECT_TRUE(needed.count(library)) << library << " is not linked";
  std::set<std::string> depends = DependedOn(Field(deb, "Depends"));
  for (const std::string& library : needed) {
    std::set<std::string> packages = PackagesOf(library);
    bool depended = false;
    // One owner in Depends is enough, since several packages may hold a library of the same name
    // and only one of them need be installed.
    for (const std::string& package : packages) depended = depended || depends.count(package);
    EXPECT_TRUE(depended) << library << " is in no package of Depends: " << Field(deb, "Depends");
  }

  Output lintian = RunProgram({"lintian", deb.string()});
  // Only lines marked "E: " fail the test; lintian's warnings and its exit status do not count.
  std::string errors;
  for (const std::string& line : support::Lines(lintian.out))
    if (line.rfind("E: ", 0) == 0) errors += line + "\n";
  EXPECT_EQ(errors, "");

  fs::path game;
  support::Run run = UpdateTheDemoGame(root / "usr/bin/velmara-update", scratch, &game);
  EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  // The traces must name the copies under the unpacked root, which shows that the updater started
  // the package's own installer and not one from the build tree.
  EXPECT_EQ(ProgramsThatRan(scratch / "traces"),
            (std::vector<std::string>{(apps / "Installer.app/Contents/MacOS/Installer").string(),
                                      (apps / "Update.app/Contents/MacOS/Update").string()}));
  // An exit status of 0 alone would not show that the game changed, so its property list must
  // match the 1.0.6 demo update byte for byte.
  EXPECT_EQ(ReadFile(game / "Contents/Info.plist"),
            ReadFile(UPDATE_BUILD_DIR "/demo/Update-1.0.6/Contents/Info.plist"));
}

}  // namespace
}  // namespace install_test
