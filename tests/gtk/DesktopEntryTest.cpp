// The desktop entry and icon: in the built bundle, naming this build's
// executable, and installed with the bundle so a desktop's menu starts it.
#include <gtest/gtest.h>
#include <png.h>

#include "gtk/DesktopRun.h"

namespace gtk_test {
namespace {

std::map<std::string, std::string> ReadEntry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::istringstream text(ReadFile(path));
  std::string line;
  std::getline(text, line);
  if (line != "[Desktop Entry]") return keys;
  while (std::getline(text, line)) {
    size_t equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// The size of a PNG file, or 0x0.
std::pair<int, int> PngSize(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
  std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
}

// The entry and icon come with the desktop front end.
bool DesktopBuilt() {
  return fs::exists(std::string(UPDATE_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so");
}

bool IsExecutable(const fs::path& path) {
  return access(path.c_str(), X_OK) == 0 && fs::is_regular_file(path);
}

TEST(DesktopEntry, BundleCarriesAnEntryForItself) {
  if (!DesktopBuilt()) GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
  fs::path resources = fs::path(UPDATE_BUNDLE) / "Contents/Resources";
  std::map<std::string, std::string> entry = ReadEntry(resources / "velmara-update.desktop");
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "Velmara Update");
  EXPECT_EQ(entry["Terminal"], "false");
  EXPECT_EQ(entry["Exec"], std::string(UPDATE_BUNDLE) + "/Contents/MacOS/Update");
  EXPECT_TRUE(IsExecutable(entry["Exec"]));
  EXPECT_EQ(entry["Icon"], (resources / "AppIcon.png").string());
  EXPECT_EQ(PngSize(resources / "AppIcon.png"), std::make_pair(256, 256));
  // The window class the desktop front end gives the windows: the bundle's
  // identifier.
  EXPECT_EQ(entry["StartupWMClass"], "com.velmara.update");
  EXPECT_NE(ReadFile(fs::path(UPDATE_BUNDLE) / "Contents/Info.plist")
                .find("<string>" + entry["StartupWMClass"] + "</string>"),
            std::string::npos);
}

TEST(DesktopEntry, InstallPutsEntryIconsAndBundleUnderThePrefix) {
  if (!DesktopBuilt()) GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
  std::string cmake = FindProgram("cmake");
  if (cmake.empty()) GTEST_SKIP() << "cmake is not on PATH";
  ScratchDir prefix;
  std::string command = "'" + cmake + "' --install '" + std::string(UPDATE_BUILD_DIR) +
                        "' --prefix '" + prefix.Path().string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::path applications = prefix / "share/applications";
  std::map<std::string, std::string> entry = ReadEntry(applications / "velmara-update.desktop");
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(entry["Exec"].rfind(prefix.Path().string() + "/", 0), 0u) << entry["Exec"];
  EXPECT_TRUE(IsExecutable(entry["Exec"])) << entry["Exec"];
  fs::path bundle = fs::path(entry["Exec"]).parent_path().parent_path();
  EXPECT_TRUE(fs::exists(bundle / "PlugIns/libgtkbackend.so"));
  EXPECT_EQ(entry["Icon"], "velmara-update");
  EXPECT_EQ(entry["StartupWMClass"], "com.velmara.update");
  // Nothing installed leads back into the build tree: the bundle's own entry,
  // which starts this build's copy, stays behind.
  EXPECT_FALSE(fs::exists(bundle / "Resources/velmara-update.desktop"));
  for (const auto& file : fs::recursive_directory_iterator(prefix.Path())) {
    if (file.is_regular_file() && file.path().extension() == ".desktop") {
      EXPECT_EQ(ReadFile(file.path()).find(UPDATE_BUILD_DIR), std::string::npos) << file.path();
    }
  }
  for (int size : {48, 256}) {
    fs::path icon = prefix / ("share/icons/hicolor/" + std::to_string(size) + "x" +
                              std::to_string(size) + "/apps/velmara-update.png");
    EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
  }
}

}  // namespace
}  // namespace gtk_test
