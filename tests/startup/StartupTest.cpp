// Start-up and the main window, end to end: the built Update.app run headless
// from a script, as a user would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "support/ImageFiles.h"
#include "support/Updater.h"

using support::RunUpdater;

namespace {

// The lines the English window writes to the transcript, in window order. Some tests use them by
// position: WindowWithoutInformationTextIsStillDressed takes entries 2, 4 and 5 and leaves out 3,
// the information text, so a line added or moved here shifts those indexes. The parentheses around
// the information text keep its two adjacent literals visibly one entry, where a stray comma would
// make two.
const char* const kEnglishWindow[] = {
    "window \"Velmara Update\" shown",
    "  image 'banr' 440x180 scale-to-fit no",
    "  text 'wlcm' \"Welcome to the Velmara Update 1.0.6.\"",
    ("  text 'info' \"This updater applies the patch Velm 1.0.6 to Velmara. Press Locate and "
     "choose your copy of the game; the installer then does the rest.\""),
    "  button 'quit' \"Quit\"",
    "  button 'ok  ' \"Locate Velmara\" default",
};

// What is still alive at the end must be only what the open windows hold.
void ExpectNothingLeftOver(const support::Run& run) {
  auto alive = run.Starting("alive");
  // Exactly one line must start with "alive", since the loop looks only at the first. A failed
  // ASSERT leaves this helper but not the calling test, which goes on with its next statement.
  ASSERT_EQ(alive.size(), 1u) << run.Text();
  for (const char* leftover : {"CFString", "CFURL", "CFBundle", "event-retains", "nib-references",
                               "dialogs", "handles", "components"})
    EXPECT_EQ(alive[0].find(leftover), std::string::npos) << alive[0];
}

// Replaces a line of the English strings table in a copy of the bundle.
void EditStrings(const fs::path& bundle, const std::string& key, const std::string& line) {
  fs::path table = bundle / "Contents/Resources/English.lproj/Localizable.strings";
  std::string text = support::ReadFile(table);
  // The pattern starts with the line break before the entry, so the key matches only at the start
  // of a line, and never on the table's very first line. The key goes into the pattern as it
  // stands, so it must hold no characters special to a regular expression.
  std::regex entry("\\n\"" + key + "\" = [^\\n]*");
  // The match took the line break before the entry, so both replacements put it back. With an
  // empty line the entry goes and a blank line stays, which is how a test removes a key. In a
  // replacement "$" has a meaning of its own, so a new line must not hold one. A key that isn't
  // found leaves the table unchanged without any failure here.
  text = std::regex_replace(text, entry, line.empty() ? std::string("\n") : "\n" + line);
  support::WriteFile(table, text);
}

TEST(Startup, ShowsTheDressedWindowAndQuits) {
  auto run = RunUpdater("command 'quit'\n");
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
  // Each line is looked for by itself, so a failure names the missing one; the order of the lines
  // is not compared.
  for (const char* line : kEnglishWindow) EXPECT_TRUE(run.Has(line)) << line << "\n" << run.Text();
  EXPECT_TRUE(run.Has("menu 1 item 1 \"About Velmara Update\""));
  EXPECT_TRUE(run.Has("quit"));
  EXPECT_EQ(run.lines.back(), "exit 0");
  EXPECT_TRUE(run.Starting("alert").empty()) << "no warning on the emulated system";
  ExpectNothingLeftOver(run);
}

TEST(Startup, FrenchTexts) {
  // Return answers the About box by its default button, number 1 in the alert line below, so the
  // script needs no "alert 1" step before it goes on to the menus.
  auto run =
      RunUpdater("command 'abou'\nkey Return\nmenus\ncommand 'quit'\n", {{"LANG", "fr_FR.UTF-8"}});
  EXPECT_TRUE(run.Has("window \"Mise à jour de Velmara\" shown")) << run.Text();
  EXPECT_TRUE(run.Has("  text 'wlcm' \"Bienvenue dans la mise à jour 1.0.6 de Velmara.\""));
  EXPECT_TRUE(run.Has("  button 'ok  ' \"Localiser Velmara\" default"));
  EXPECT_TRUE(run.Has("menu 1 item 1 \"À propos de la mise à jour de Velmara\""));
  // The menus come from the French nib, the About box from Info.plist's
  // French names and the toolbox's own French lines.
  EXPECT_TRUE(run.Has("menubar \"Mise à jour\" \"Fichier\"")) << run.Text();
  EXPECT_TRUE(run.Has("menu 128 item 1 \"Nouveau\" 'new ' enabled")) << run.Text();
  EXPECT_TRUE(
      run.Has("alert note \"Mise à jour de Velmara\" explanation \"Version 1.0.6\\n"
              "Copyright © 2026 l'équipe Velmara\" buttons \"OK\"=1 default 1 cancel 0"))
      << run.Text();
}

TEST(Startup, SystemVersionWarning) {
  const std::string warning =
      "alert note \"This update needs Mac OS X 10.5.6 or later. You can go on, but the update may "
      "not work.\" buttons \"OK\"=1 \"Cancel\"=2 default 1 cancel 0";
  struct Case {
    const char* version;
    const char* script;
    bool warned;
    bool windowShown;
  };
  // The version is written a hex digit a part: 0x1056 is 10.5.6, the lowest that passes, 0x1055 is
  // 10.5.5, just below it, and 0x1030 is 10.3.0. In the last case the version call itself fails,
  // and an unknown version brings no warning, although the setting is too old. That script has no
  // alert step, so a warning there would stop it.
  const Case cases[] = {
      {"0x1056", "command 'quit'\n", false, true},
      {"0x1055", "alert 1\ncommand 'quit'\n", true, true},
      {"0x1055", "alert 2\n", true, false},
      {"0x1030", "alert 2\n", true, false},
      {"0x1055", "fail Gestalt -5551\ncommand 'quit'\n", false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.version) + " " + test.script);
    auto run = RunUpdater(test.script, {{"TOOLBOX_SYSTEM_VERSION", test.version}});
    // Leaving by Cancel is a normal end as well, with status 0. The "alert 2" scripts hold no quit
    // step on purpose: had the program gone on to its event loop, the script would have run out
    // and the status would be 3.
    EXPECT_EQ(run.exitStatus, 0) << run.Text();
    // Comparing with the flag checks both ways: the warning must be there when it is expected and
    // missing when it is not.
    EXPECT_EQ(run.Has(warning), test.warned) << run.Text();
    EXPECT_EQ(run.Has("window \"Velmara Update\" shown"), test.windowShown);
    EXPECT_EQ(run.Has("quit"), test.windowShown) << "Cancel ends before the event loop";
  }
}

TEST(Startup, WarningButtonsAreFixedWhateverTheLanguage) {
  auto run =
      RunUpdater("alert 2\n", {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}, {"LANG", "fr_FR.UTF-8"}});
  auto alerts = run.Starting("alert note");
  ASSERT_EQ(alerts.size(), 1u) << run.Text();
  EXPECT_NE(alerts[0].find("Cette mise à jour"), std::string::npos);
  EXPECT_NE(alerts[0].find("buttons \"OK\"=1 \"Cancel\"=2"), std::string::npos);
}

TEST(Startup, MissingKeysShowTheKey) {
  support::ScratchDir scratch;
  fs::path bundle = support::CopyBundle(scratch);
  EditStrings(bundle, "QuitButton", "");
  EditStrings(bundle, "MinimumOS", "");
  // With both keys gone the old version still brings up the warning, now with its key as the text,
  // so the script must answer it before it can quit.
  auto run =
      RunUpdater(bundle, "alert 1\ncommand 'quit'\n", {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}});
  EXPECT_TRUE(run.Has("  button 'quit' \"QuitButton\"")) << run.Text();
  EXPECT_FALSE(run.Starting("alert note \"MinimumOS\" buttons").empty()) << run.Text();
}

TEST(Startup, PerCentSigns) {
  struct Case {
    const char* key;
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      // Shown as it stands: no formatting.
      {"QuitButton", "\"QuitButton\" = \"Quit 100%\";", "  button 'quit' \"Quit 100%\""},
      // A format: %% is one per-cent sign, %s the game's title.
      {"LocateButton", "\"LocateButton\" = \"Find %s 100%%\";",
       "  button 'ok  ' \"Find Velmara 100%\" default"},
      // A conversion that does not fit its argument: the button keeps the nib's title.
      {"LocateButton", "\"LocateButton\" = \"Find %d\";", "  button 'ok  ' \"Locate\" default"},
      // More conversions than arguments: likewise, and nothing crashes.
      {"LocateButton", "\"LocateButton\" = \"Find %s %s %s\";",
       "  button 'ok  ' \"Locate\" default"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    support::ScratchDir scratch;
    fs::path bundle = support::CopyBundle(scratch);
    EditStrings(bundle, test.key, test.line);
    auto run = RunUpdater(bundle, "command 'quit'\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.Has(test.shown)) << run.Text();
    // Checked for the refused formats too, so that a string made on the way to giving up on a
    // title shows here if it is not released.
    ExpectNothingLeftOver(run);
  }
}

TEST(Startup, WindowWithoutInformationTextIsStillDressed) {
  support::ScratchDir scratch;
  fs::path bundle = support::CopyBundle(scratch);
  fs::path nib = bundle / "Contents/Resources/Update.nib";
  std::string text = support::ReadFile(nib);
  // This takes out the whole element, provided that signature is its first attribute, that it
  // closes itself and that no attribute holds a ">". If the nib is written differently nothing
  // matches, the text stays, and the last check of this test fails.
  text = std::regex_replace(text, std::regex("<text signature=\"info\"[^>]*/>"), "");
  support::WriteFile(nib, text);
  auto run = RunUpdater(bundle, "command 'quit'\n");
  EXPECT_TRUE(run.Has("window \"Velmara Update\" shown")) << run.Text();
  EXPECT_TRUE(run.Has(kEnglishWindow[2]));
  EXPECT_TRUE(run.Has(kEnglishWindow[4]));
  EXPECT_TRUE(run.Has(kEnglishWindow[5]));
  EXPECT_TRUE(run.Starting("  text 'info'").empty());
}

TEST(Startup, MissingOrBrokenSplash) {
  for (const char* content : {"", "not a picture", "\xFF\xD8\xFF\xE0 truncated"}) {
    support::ScratchDir scratch;
    fs::path bundle = support::CopyBundle(scratch);
    fs::path splash = bundle / "Contents/Resources/Splash.jpg";
    // The empty content stands for a missing file, not for an empty one: the splash is removed
    // rather than written.
    if (*content == '\0') {
      fs::remove(splash);
    } else {
      support::WriteFile(splash, content);
    }
    auto run = RunUpdater(bundle, "command 'quit'\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.Has("  image 'banr' none")) << run.Text();
    EXPECT_TRUE(run.Starting("alert").empty()) << "nothing is reported";
    ExpectNothingLeftOver(run);
  }
}

// A small damaged PNG as the splash: the window opens as ever, without the
// image, and nothing is reported.
TEST(Startup, DamagedPngSplashShowsTheWindowWithoutImage) {
  support::ScratchDir scratch;
  fs::path bundle = support::CopyBundle(scratch);
  images::Bytes png = images::FuzzSeed("graphics_import", "damaged-text-chunks.png");
  // Makes sure that the seed is the expected one before it is used; an empty or changed seed stops
  // the test here instead of passing as some other damage.
  ASSERT_EQ(png.size(), 132u);
  // The string is built from both ends of the bytes, not from a pointer, so zero bytes inside the
  // picture do not cut it short. The PNG goes under the name Splash.jpg, which is no obstacle, as
  // the picture is read by its bytes.
  support::WriteFile(bundle / "Contents/Resources/Splash.jpg", std::string(png.begin(), png.end()));
  auto run = RunUpdater(bundle, "command 'quit'\n");
  EXPECT_EQ(run.exitStatus, 0);
  for (const char* line : kEnglishWindow) {
    std::string expected = line;
    // Only the image line differs from the usual window; the other lines must be just as they are
    // without the damage.
    if (expected.rfind("  image", 0) == 0) expected = "  image 'banr' none";
    EXPECT_TRUE(run.Has(expected)) << expected << "\n" << run.Text();
  }
  EXPECT_TRUE(run.Starting("alert").empty()) << "nothing is reported";
  ExpectNothingLeftOver(run);
}

TEST(Startup, SplashIsReadByItsBytesNotItsName) {
  support::ScratchDir scratch;
  fs::path bundle = support::CopyBundle(scratch);
  fs::path splash = bundle / "Contents/Resources/Splash.jpg";
  // The "png:" prefix makes convert write a PNG in spite of the file's .jpg ending, and the next
  // line confirms it: the letters PNG follow the first byte of every PNG file. The quotes keep a
  // path with blanks in one piece.
  ASSERT_EQ(std::system(("convert -size 120x60 xc:teal 'png:" + splash.string() + "'").c_str()), 0);
  ASSERT_EQ(support::ReadFile(splash).substr(1, 3), "PNG");
  auto run = RunUpdater(bundle, "command 'quit'\n");
  EXPECT_TRUE(run.Has("  image 'banr' 120x60 scale-to-fit no")) << run.Text();
}

TEST(Startup, BrokenNibStartsWithoutMenuBarOrWindow) {
  // Here the empty content is written as an empty file. The second is well-formed XML with an
  // element of no known kind inside the window, and the window is then not shown at all, rather
  // than shown without that element.
  for (const char* content :
       {"", "<nib><window name=\"MainWindow\"><frob/></window></nib>", "\x89 not xml at all <<<"}) {
    SCOPED_TRACE(content);
    support::ScratchDir scratch;
    fs::path bundle = support::CopyBundle(scratch);
    support::WriteFile(bundle / "Contents/Resources/Update.nib", content);
    // With nothing on the screen, the quit command still reaches the toolbox.
    auto run = RunUpdater(bundle, "command 'quit'\n");
    EXPECT_EQ(run.exitStatus, 0) << run.Text();
    EXPECT_TRUE(run.Starting("window").empty());
    EXPECT_TRUE(run.Starting("menubar").empty());
    EXPECT_TRUE(run.Has("quit"));
    ExpectNothingLeftOver(run);
  }
}

// Something that is no plain file in the place of one of the bundle's own
// resources (a FIFO above all, which would block a read for ever) is taken
// as unreadable: start-up goes on without it.
TEST(Startup, ResourcesThatAreNoPlainFilesAreUnreadable) {
  struct Case {
    const char* resource;
    const char* expected;  // a line of the transcript
  };
  // Each expected line shows how far start-up gets: without the nib only the quit command is left
  // to see, without the splash the window has no image, and without the strings table a text shows
  // its key.
  const Case cases[] = {
      {"Update.nib", "quit"},
      {"Splash.jpg", "  image 'banr' none"},
      {"English.lproj/Localizable.strings", "  text 'wlcm' \"WelcomeTextUpdate\""},
  };
  for (const Case& test : cases) {
    for (const char* shape : {"fifo", "folder"}) {
      SCOPED_TRACE(std::string(test.resource) + " as a " + shape);
      support::ScratchDir scratch;
      fs::path bundle = support::CopyBundle(scratch);
      fs::path resource = bundle / "Contents/Resources" / test.resource;
      // The plain file has to go first, because neither a FIFO nor a folder can be made under a
      // name already in use.
      fs::remove(resource);
      if (std::string(shape) == "fifo") {
        ASSERT_EQ(mkfifo(resource.c_str(), 0644), 0);
      } else {
        fs::create_directory(resource);
      }
      auto run = RunUpdater(bundle, "command 'quit'\n");
      EXPECT_EQ(run.exitStatus, 0) << run.Text();
      EXPECT_TRUE(run.Has(test.expected)) << run.Text();
      EXPECT_TRUE(run.Starting("alert").empty());
    }
  }
}

TEST(Startup, LargeSplashIsNotScaledDown) {
  support::ScratchDir scratch;
  fs::path bundle = support::CopyBundle(scratch);
  fs::path splash = bundle / "Contents/Resources/Splash.jpg";
  ASSERT_EQ(
      std::system(("convert -size 900x500 gradient:navy-gold '" + splash.string() + "'").c_str()),
      0);
  auto run = RunUpdater(bundle, "command 'quit'\n");
  // The bundle's own splash is listed as 440x180; this larger one must be listed with its own
  // 900x500, not fitted to the other's size.
  EXPECT_TRUE(run.Has("  image 'banr' 900x500 scale-to-fit no")) << run.Text();
}

TEST(Startup, NewWindowsAndClosingThemAll) {
  // One window opens at the start and two more by command, and three closes leave none. Only then
  // are the menus listed, so they show the state without a window. One more is opened and closed,
  // which makes four shown and four disposed. Closing the last window does not end the program, so
  // quit has to be a step of its own.
  auto run = RunUpdater(
      "command 'new '\ncommand 'new '\nclose\nclose\nclose\nmenus\ncommand 'new '\nclose\n"
      "command 'quit'\n");
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(run.Starting("window \"Velmara Update\" shown").size(), 4u);
  EXPECT_EQ(run.Starting("window \"Velmara Update\" disposed").size(), 4u);
  // With no window the menu bar stays; Close is disabled, New is not.
  EXPECT_TRUE(run.Has("menu 128 item 2 \"Close\" 'clos' disabled")) << run.Text();
  EXPECT_TRUE(run.Has("menu 128 item 1 \"New\" 'new ' enabled"));
  EXPECT_TRUE(run.Has("quit"));
  auto alive = run.Starting("alive");
  ASSERT_EQ(alive.size(), 1u);
  EXPECT_EQ(alive[0], "alive ") << "every window and handler but the application's is gone";
}

TEST(Startup, CloseCommandClosesTheFrontWindow) {
  auto run = RunUpdater("menus\ncommand 'clos'\ncommand 'quit'\n");
  EXPECT_TRUE(run.Has("menu 128 item 2 \"Close\" 'clos' enabled")) << run.Text();
  EXPECT_EQ(run.Starting("window \"Velmara Update\" disposed").size(), 1u);
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(Startup, AboutBox) {
  auto run = RunUpdater("command 'abou'\nalert 1\ncommand 'quit'\n");
  // The transcript writes a line break inside a text as a backslash and an n, so the whole alert
  // stays on one line; hence the doubled backslash.
  EXPECT_TRUE(
      run.Has("alert note \"Velmara Update\" explanation \"Version 1.0.6\\nCopyright © 2026 "
              "the Velmara team\" buttons \"OK\"=1 default 1 cancel 0"))
      << run.Text();
}

TEST(Startup, EscapeAndTheCloseBoxAnswerAnAlertsCancelOrOnlyButton) {
  for (const char* answer : {"key Return", "key Escape", "key Space", "close"}) {
    SCOPED_TRACE(answer);
    auto run = RunUpdater(std::string("command 'abou'\n") + answer + "\ncommand 'quit'\n");
    EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_TRUE(run.Has("alert answered 1")) << run.Text();
  }
  // The warning names no cancel button, but gives one a cancel button's
  // place (item 2): Escape and the close box answer it, in any language, and
  // the program stops as Cancel makes it.
  for (const char* language : {"C.UTF-8", "fr_FR.UTF-8"}) {
    // Return is not among these answers: the warning's default is button 1, which would let the
    // program go on.
    for (const char* answer : {"key Escape", "close"}) {
      SCOPED_TRACE(std::string(language) + " " + answer);
      auto run = RunUpdater(std::string(answer) + "\n",
                            {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}, {"LANG", language}});
      EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
      EXPECT_TRUE(run.Has("alert answered 2")) << run.Text();
      EXPECT_FALSE(run.Has("window \"Velmara Update\" shown")) << run.Text();
    }
  }
}

TEST(Startup, StepsThatDoNotFitEndTheRun) {
  struct Case {
    const char* script;
    std::map<std::string, std::string> settings;
    const char* why;
  };
  // Each script fits up to its last step, or has none. The same press on the Locate button fits
  // once the window is up, but the old version puts the warning in front of it. The warning has
  // two buttons, so 3 is one too many. After the close no window is left, and that disables the
  // Close command.
  const Case cases[] = {
      {"", {}, "the script ran out while the program waits for input"},
      {"press 'nope'\n", {}, "the front window has no such control"},
      {"alert 1\n", {}, "no alert is shown"},
      {"press 'ok  '\n", {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}}, "an alert is shown"},
      {"alert 3\n", {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}}, "the alert has no button 3"},
      {"close\ncommand 'clos'\n", {}, "the command is disabled"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    auto run = RunUpdater(test.script, test.settings);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.stderrText.find(test.why), std::string::npos) << run.stderrText;
    // A run that ends on a bad step still closes its transcript with the exit line, with the same
    // status as the process.
    EXPECT_EQ(run.lines.back(), "exit 3");
  }
}

TEST(Startup, MessagesThatStopTheProgramSayWhatToDo) {
  struct Case {
    const char* name;
    const char* script;
    std::map<std::string, std::string> settings;
    int exitStatus;
    std::vector<const char*> said;  // parts of the one line on standard error
  };
  // In these cases status 2 means that the run could not be set up (script, backend or display),
  // and 3 that a script which was read did not suit the program as it ran. For "nowhere to show"
  // both display variables are emptied as well, or the result would depend on the desktop the
  // tests are run from.
  const Case cases[] = {
      {"garbled script", "jump 'ok  '\n", {}, 2, {"script line 1", "a step is press, command"}},
      {"unknown backend",
       "",
       {{"TOOLBOX_BACKEND", "teletype"}},
       2,
       {"unknown backend \"teletype\"", "set TOOLBOX_BACKEND to gtk, terminal or headless"}},
      {"nowhere to show",
       "",
       {{"TOOLBOX_BACKEND", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
       2,
       {"set TOOLBOX_BACKEND"}},
      {"no script",
       "",
       {{"TOOLBOX_SCRIPT", ""}},
       2,
       {"the headless backend takes its steps from a script: set TOOLBOX_SCRIPT"}},
      {"unreadable script",
       "",
       {{"TOOLBOX_SCRIPT", "/nonexistent/script"}},
       2,
       {"cannot read the script /nonexistent/script", "set TOOLBOX_SCRIPT to a readable file"}},
      {"script ran out", "", {}, 3, {"ran out", "add the steps"}},
      {"step misfits", "alert 1\n", {}, 3, {"does not fit", "change the step"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto run = RunUpdater(test.script, test.settings);
    EXPECT_EQ(run.exitStatus, test.exitStatus);
    std::vector<std::string> lines = support::Lines(run.stderrText);
    // The message must be one line and no more; the ASSERT also guards the use of the first line
    // below.
    ASSERT_EQ(lines.size(), 1u) << run.stderrText;
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(lines[0].rfind("Update: ", 0), 0u) << lines[0];
    for (const char* part : test.said)
      EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
  }
}

}  // namespace
