// The desktop front end, run as a user would see it: the built Update.app
// with TOOLBOX_BACKEND=gtk on a virtual X server, driven through the
// backend's test hooks, with what its widgets show read back.
#include <Carbon/Carbon.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>

#include "CFURLInternal.h"
#include "gtk/DesktopRun.h"
#include "imaging/CGImageObject.h"
#include "support/GameBundle.h"

namespace gtk_test {
namespace {

const std::string kMainWindow = "window \"Velmara Update\"";
const std::string kAlert = "window \"Velmara Update\" modal alert";
const std::string kChoose =
    "window \"Choose your copy of Velmara \u2014 Velmara Update\" modal choose";
const std::string kWelcome = "  label \"Welcome to the Velmara Update 1.0.6.\"";
const std::string kInfo =
    "  label \"This updater applies the patch Velm 1.0.6 to Velmara. Press Locate and choose "
    "your copy of the game; the installer then does the rest.\"";
const std::string kWarning =
    "  label \"This update needs Mac OS X 10.5.6 or later. You can go on, but the update may "
    "not work.\"";

using DesktopFrontEnd = DesktopTest;

// A PNG's pixels as 8-bit RGBA.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Picture ReadPng(const fs::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba = std::move(pixels);
  }
  png_image_free(&image);
  return picture;
}

// The splash picture as the updater decodes it, with the toolbox's importer.
CGImageRef DecodeSplash() {
  std::string path = std::string(UPDATE_BUNDLE) + "/Contents/Resources/Splash.jpg";
  CFURLRef url = host::URLCreateWithPOSIXPath(path.c_str(), false);
  Handle dataRef = nullptr;
  OSType dataRefType = 0;
  GraphicsImportComponent importer = nullptr;
  CGImageRef image = nullptr;
  if (url != nullptr && QTNewDataReferenceFromCFURL(url, 0, &dataRef, &dataRefType) == noErr &&
      GetGraphicsImporterForDataRef(dataRef, dataRefType, &importer) == noErr)
    GraphicsImportCreateCGImage(importer, &image, kGraphicsImportCreateCGImageUsingCurrentSettings);
  if (importer != nullptr) CloseComponent(importer);
  if (dataRef != nullptr) DisposeHandle(dataRef);
  if (url != nullptr) CFRelease(url);
  return image;
}

TEST_F(DesktopFrontEnd, MainWindowShowsTheNibWithTheToolboxTexts) {
  fs::path shot = mScratch / "main.png";
  DesktopResult run = Run("dump\nscreenshot " + shot.string() + "\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::string> window = run.Window(kMainWindow);
  std::vector<std::string> expected = {
      "  menu \"Update\" mnemonic u",
      "    item \"About Velmara Update\"",
      "    separator",
      "    item \"Quit\" <Primary>q",
      "  menu \"File\" mnemonic f",
      "    item \"New\" <Primary>n",
      "    item \"Close\" <Primary>w",
      "  image 440x180 picture 440x180",
      kWelcome,
      kInfo,
      "  button \"Quit\"",
      "  button \"Locate Velmara\" default focus",
  };
  EXPECT_EQ(window, expected) << run.Text();
  EXPECT_EQ(run.stderrText, "");

  // The window is the nib's 480x420 below its menu bar, and not blank.
  Picture picture = ReadPng(shot);
  ASSERT_EQ(picture.width, 480) << run.Text();
  int menuBar = picture.height - 420;
  ASSERT_GT(menuBar, 0);
  double sum = 0, squares = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      double grey = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      sum += grey;
      squares += grey * grey;
    }
  }
  double count = double(picture.width) * picture.height;
  double variance = squares / count - (sum / count) * (sum / count);
  EXPECT_GT(variance, 100.0);

  // The splash is drawn at its own size at its frame, pixel for pixel.
  CGImageRef splash = DecodeSplash();
  ASSERT_NE(splash, nullptr);
  ASSERT_EQ(CGImageGetWidth(splash), 440u);
  ASSERT_EQ(CGImageGetHeight(splash), 180u);
  const UInt8* pixels = imaging::ImageRGBA(splash);
  long differing = 0;
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 440; ++x) {
      const uint8_t* shown = picture.At(20 + x, menuBar + 20 + y);
      const UInt8* source = pixels + (size_t(y) * 440 + x) * 4;
      for (int c = 0; c < 3; ++c) differing += std::abs(int(shown[c]) - int(source[c])) > 2;
    }
  }
  CFRelease(splash);
  EXPECT_EQ(differing, 0);
}

TEST_F(DesktopFrontEnd, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
  // Return in the main window is Locate; Escape cancels the choose dialog.
  // The main window has no cancel button: Escape there does nothing.
  DesktopResult run = Run("key Return\ndump\nkey Escape\nkey Escape\ndump\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(run.Count(kChoose), 1) << run.Text();
  EXPECT_EQ(run.Count(kMainWindow), 2) << run.Text();
}

struct AlertCase {
  const char* name;
  const char* answer;
  bool windowFollows;
};

class DesktopAlert : public DesktopFrontEnd, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(DesktopAlert, OldSystemWarning) {
  DesktopResult run = Run(std::string("dump\n") + GetParam().answer + "\ndump\npress 'quit'\n",
                          {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}});
  std::vector<std::string> expected = {
      "  icon application-icon 48x48",
      kWarning,
      "  button \"Cancel\"",
      "  button \"OK\" default focus",
  };
  EXPECT_EQ(run.Window(kAlert), expected) << run.Text();
  if (GetParam().windowFollows) {
    EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    EXPECT_EQ(run.Count(kAlert), 1) << run.Text();
    EXPECT_EQ(run.Count(kMainWindow), 1) << run.Text();
  } else {
    // The program ends at once: no window, and the steps after it never run.
    EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    EXPECT_EQ(run.Count(kMainWindow), 0) << run.Text();
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, DesktopAlert,
                         ::testing::Values(AlertCase{"OkButton", "alert 1", true},
                                           AlertCase{"ReturnKey", "key Return", true},
                                           AlertCase{"CancelButton", "alert 2", false},
                                           AlertCase{"EscapeKey", "key Escape", false},
                                           AlertCase{"CloseBox", "close", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopFrontEnd, OneButtonAlertGoesWithItsCloseBoxAndEscape) {
  // The About box has one button: its close box and Escape answer it.
  DesktopResult run =
      Run("command 'abou'\ndump\nclose\ndump\n"
          "command 'abou'\nkey Escape\ndump\npress 'quit'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(run.Count(kAlert), 1) << run.Text();
  EXPECT_EQ(run.Count(kMainWindow), 3) << run.Text();
}

TEST_F(DesktopFrontEnd, FrenchToolboxTexts) {
  DesktopResult run =
      Run("dump\nkey Return\ndump\nkey Escape\npress 'quit'\n", {{"LANG", "fr_FR.UTF-8"}});
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  std::vector<std::string> window = run.Window("window \"Mise \u00e0 jour de Velmara\"");
  ASSERT_GE(window.size(), 1u) << run.Text();
  EXPECT_EQ(window[0], "  menu \"Mise \u00e0 jour\" mnemonic m");
  std::vector<std::string> dialog = run.Window(
      "window \"Choisissez votre exemplaire de Velmara \u2014 Mise \u00e0 jour de Velmara\" modal "
      "choose");
  for (const char* line : {"  button \"Dossier parent\"", "  button \"Annuler\"",
                           "  button \"Choisir\" default disabled"})
    EXPECT_NE(std::find(dialog.begin(), dialog.end(), line), dialog.end()) << line << run.Text();
  // The places are as wide as their French names.
  std::string home = "  place \"Dossier personnel\" \"" + (mScratch / "home").string() + "\"";
  EXPECT_NE(std::find(dialog.begin(), dialog.end(), home), dialog.end()) << run.Text();
}

TEST_F(DesktopFrontEnd, MenusMakeAndCloseWindows) {
  // New from the menu makes a second window; Ctrl+W closes the front one;
  // the close box the last, and with no window the program ends.
  DesktopResult run =
      Run("menu File\ncommand 'new '\ndump\nkey Ctrl+w\ndump\nkey Ctrl+n\nclose\nclose\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(run.Count("menu \"File\" shown"), 1) << run.Text();
  EXPECT_EQ(run.Count(kMainWindow), 3) << run.Text();
  // Both windows in the first dump, one in the second.
  EXPECT_EQ(run.Window(kMainWindow, 0), run.Window(kMainWindow, 1));
  EXPECT_EQ(run.Count(kWelcome), 3);
}

TEST_F(DesktopFrontEnd, ChooseDialogBrowsesAndChoosesTheGame) {
  fs::path apps = mScratch / "Applications";
  MakeGame(apps);
  fs::create_directories(apps / "Games/Old");
  WriteFile(apps / "Read Me.txt", "hello\n");
  DesktopResult run =
      Run("press 'ok  '\ndump\nactivate-row Games\ndump\nclick Applications\n"
          "activate-row Games\nclick Enclosing Folder\nselect-row Velmara.app\ndump\n"
          "click Choose\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;

  std::vector<std::string> top = run.Window(kChoose, 0);
  ASSERT_GE(top.size(), 2u) << run.Text();
  EXPECT_EQ(top[0], "  label \"Choose your copy of Velmara.\"");
  // The path bar ends at the start folder; the filter hides the text file.
  std::vector<std::string> rows, bar;
  for (const std::string& line : top) {
    if (line.rfind("  row ", 0) == 0) rows.push_back(line);
    if (line.rfind("  button ", 0) == 0) bar.push_back(line);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"  row \"Games\" folder selected",
                                            "  row \"Velmara.app\" application-x-executable"}));
  ASSERT_GE(bar.size(), 4u);
  EXPECT_EQ(bar[1], "  button \"/\"");
  EXPECT_EQ(bar[bar.size() - 3], "  button \"Applications\" active");
  EXPECT_EQ(bar[bar.size() - 2], "  button \"Cancel\"");
  EXPECT_EQ(bar[bar.size() - 1], "  button \"Choose\" default");

  // Into Games, and back by the path bar and by the enclosing folder's button.
  std::vector<std::string> games = run.Window(kChoose, 1);
  EXPECT_NE(std::find(games.begin(), games.end(), "  button \"Games\" active"), games.end());
  EXPECT_NE(std::find(games.begin(), games.end(), "  row \"Old\" folder selected"), games.end());
  std::vector<std::string> chosen = run.Window(kChoose, 2);
  EXPECT_NE(std::find(chosen.begin(), chosen.end(),
                      "  row \"Velmara.app\" application-x-executable selected"),
            chosen.end())
      << run.Text();
  EXPECT_NE(std::find(chosen.begin(), chosen.end(), "  button \"Choose\" default"), chosen.end());

  // Choosing the game hands it over and opens the installer package.
  EXPECT_EQ(Opened(), std::string(UPDATE_TEST_BUNDLE) + "/Contents/Resources/Update (US).pkg");
}

TEST_F(DesktopFrontEnd, DoubleClickOnTheGameChoosesIt) {
  // A package is one item: activating it chooses it rather than opening it.
  MakeGame(mScratch / "Applications");
  DesktopResult run = Run("press 'ok  '\nactivate-row Velmara.app\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(Opened(), std::string(UPDATE_TEST_BUNDLE) + "/Contents/Resources/Update (US).pkg");
}

}  // namespace
}  // namespace gtk_test
