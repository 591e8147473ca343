// What a desktop knows the programs by: the built bundle's own entry for this
// build's updater, and the installed entries, metadata and icons, all named
// by the bundles' identifiers, which are also their windows' class.
#include <png.h>

#include <map>
#include <sstream>

#include "install/Installed.h"

namespace install_test {
namespace {

// The size of a PNG file, or 0x0.
std::pair<int, int> PngSize(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
  std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
}

bool IsExecutable(const fs::path& path) {
  return access(path.c_str(), X_OK) == 0 && fs::is_regular_file(path);
}

// The validator's complaints, or empty when it passes.
std::string Validate(const std::vector<std::string>& words) {
  std::vector<std::string> command = words;
  command.front() = FindProgram(words.front());
  if (command.front().empty()) return words.front() + " is not installed (scripts/install-deps)";
  Output run = RunProgram(command);
  return run.status == 0 ? "" : run.out + run.err;
}

TEST(DesktopEntries, TheBundleCarriesAnEntryForItself) {
  fs::path resources = fs::path(UPDATE_BUNDLE) / "Contents/Resources";
  std::map<std::string, std::string> entry = ReadEntry(resources / "com.velmara.update.desktop");
  EXPECT_EQ(entry["Name"], "Velmara Update");
  EXPECT_EQ(entry["Exec"], std::string(UPDATE_BUNDLE) + "/Contents/MacOS/Update");
  EXPECT_TRUE(IsExecutable(entry["Exec"]));
  EXPECT_EQ(entry["Icon"], (resources / "AppIcon.png").string());
  EXPECT_EQ(PngSize(resources / "AppIcon.png"), std::make_pair(256, 256));
  EXPECT_EQ(entry["StartupWMClass"], "com.velmara.update");
}

TEST(DesktopEntries, TheInstallNamesEverythingByTheBundlesIdentifiers) {
  ScratchDir scratch;
  std::string why;
  fs::path prefix = scratch / "prefix";
  ASSERT_TRUE(InstallBuild(prefix, &why)) << why;
  struct Program {
    std::string bundle, id, command;
  } programs[] = {{"Update.app", "com.velmara.update", "velmara-update"},
                  {"Installer.app", "com.velmara.platform.installer", "velmara-installer"}};
  for (const Program& program : programs) {
    SCOPED_TRACE(program.id);
    fs::path bundle = prefix / "lib/velmara" / program.bundle;
    // The identifier is the window class the desktop front end gives the
    // windows, and the application's ID.
    EXPECT_NE(ReadFile(bundle / "Contents/Info.plist").find("<string>" + program.id + "</string>"),
              std::string::npos);
    fs::path file = prefix / "share/applications" / (program.id + ".desktop");
    std::map<std::string, std::string> entry = ReadEntry(file);
    ASSERT_FALSE(entry.empty()) << file;
    EXPECT_EQ(entry["StartupWMClass"], program.id);
    EXPECT_EQ(entry["Icon"], program.id);
    std::string launcher = (prefix / "bin" / program.command).string();
    EXPECT_EQ(entry["Exec"].substr(0, entry["Exec"].find(' ')), launcher);
    EXPECT_TRUE(IsExecutable(launcher));
    EXPECT_EQ(Validate({"desktop-file-validate", file.string()}), "");
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      std::string folder = std::to_string(size) + "x" + std::to_string(size);
      fs::path icon = prefix / "share/icons/hicolor" / folder / "apps" / (program.id + ".png");
      EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
  }
  EXPECT_EQ(ReadEntry(prefix / "share/applications/com.velmara.platform.installer.desktop")["Exec"],
            (prefix / "bin/velmara-installer").string() + " %f");
  EXPECT_EQ(
      ReadEntry(prefix / "share/applications/com.velmara.platform.installer.desktop")["NoDisplay"],
      "true");
  // The bundle's own entry, which starts the build tree's copy, stays behind.
  EXPECT_EQ(FilesEndingWith(prefix / "lib", ".desktop"), std::vector<fs::path>{});
  fs::path metainfo = prefix / "share/metainfo/com.velmara.update.metainfo.xml";
  EXPECT_NE(ReadFile(metainfo).find("<launchable type=\"desktop-id\">com.velmara.update.desktop<"),
            std::string::npos);
  EXPECT_EQ(Validate({"appstreamcli", "validate", "--no-net", metainfo.string()}), "");
}

}  // namespace
}  // namespace install_test
