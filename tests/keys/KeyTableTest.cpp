// The table of key cases for the scripted user, in process: the updater's
// own main runs here, its keys come from key and type steps, and what it
// shows is read back from look steps of the transcript.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CFBundleInternal.h"
#include "support/KeyTable.h"
#include "testing/TestPlane.h"
#include "toolbox/Input.h"
#include "toolbox/WindowModel.h"

int UpdaterMain(int argc, char* argv[]);

namespace keytable {
namespace {

// The quoted text that starts at `at` in a transcript line, unescaped;
// `at` moves past it.
std::string Unquote(const std::string& line, size_t& at) {
  std::string text;
  if (at >= line.size() || line[at] != '"') return text;
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] == '\\' && at + 1 < line.size()) {
      char next = line[++at];
      text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      text += line[at];
    }
  }
  ++at;
  return text;
}

// The value after ` name ` in a look line: quoted, or one word. The fields
// stand in a fixed order, so the last one of a name is the field itself
// ("focus path path \"...\"").
std::string Field(const std::string& line, const std::string& name) {
  size_t at = line.rfind(" " + name + " ");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  if (at < line.size() && line[at] == '"') return Unquote(line, at);
  return line.substr(at, line.find(' ', at) - at);
}

std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return quoted + "\"";
}

// Whether a look line (and the lines since the last look) show what the
// table says.
std::string Mismatch(const Look& look, const std::string& line,
                     const std::vector<std::string>& since, const fs::path& root) {
  switch (look.front) {
    case Front::kMenu:
      for (const std::string& each : since)
        if (each == "menu " + Quote(look.menu) + " opened") return "";
      return "no menu " + look.menu + " was opened";
    case Front::kWindow:
      if (line.rfind("look window ", 0) != 0) return "no window in front";
      return Field(line, "focus") == look.focus ? "" : "the focus is elsewhere";
    case Front::kAlert:
      if (line.rfind("look alert ", 0) != 0) return "no alert in front";
      if (line.find(look.text) == std::string::npos) return "the alert says something else";
      return Field(line, "focus") == look.focus ? "" : "the focus is elsewhere";
    case Front::kChoose:
      if (line.rfind("look choose ", 0) != 0) return "no choose dialog in front";
      if (Field(line, "folder") != Expand(look.folder, root)) return "another folder";
      if (Field(line, "cursor") != look.cursor) return "the cursor is elsewhere";
      if (Field(line, "focus") != look.focus) return "the focus is elsewhere";
      if (Field(line, "path") != Expand(look.path, root)) return "another path";
      return "";
  }
  return "?";
}

class InProcess : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    support::RequirePrivateWorld();  // the hand-off directory is the test's own there
    std::error_code ignored;
    fs::remove_all("/tmp/KestrelInstaller", ignored);
  }
  void TearDown() override {
    testplane::Reset();
    host::BundleSetMainBundleForTesting(nullptr);
    unsetenv("TOOLBOX_APPLICATIONS");
    unsetenv("TOOLBOX_SYSTEM_VERSION");
    std::error_code ignored;
    fs::remove_all("/tmp/KestrelInstaller", ignored);
    EXPECT_EQ(testplane::InstalledHandlers(), 0) << testplane::LiveSummary();
    EXPECT_EQ(testplane::LiveWindows(), 0);
  }

  support::ScratchDir mScratch;
};

TEST_P(InProcess, KeysGiveWhatTheTableSays) {
  const Case& test = GetParam();
  fs::path root = mScratch.Path();
  MakeFixture(root);
  std::string script;
  std::vector<Look> looks;
  for (const Step& step : test.steps) {
    if (step.kind == Step::kKey) script += "key " + step.text + "\n";
    if (step.kind == Step::kType) script += "type " + Quote(Expand(step.text, root)) + "\n";
    if (step.kind == Step::kLook) {
      script += "look\n";
      looks.push_back(step.look);
    }
  }
  setenv("TOOLBOX_APPLICATIONS", (root / "Applications").c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  if (test.start == Start::kOldSystemWarning) setenv("TOOLBOX_SYSTEM_VERSION", "0x1055", 1);
  host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
  testplane::StartHeadless(script);
  char name[] = "Update";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(UpdaterMain(1, argv), 0);
  // The windows the run leaves open are closed, so that their objects go too.
  while (WindowRef front = ActiveNonFloatingWindow()) InputCloseWindow(front);

  EXPECT_EQ(testplane::ScriptError(), "") << testplane::TranscriptText();
  const std::vector<std::string>& lines = testplane::TranscriptLines();
  std::vector<std::string> since;
  size_t seen = 0;
  bool opened = false;
  for (const std::string& line : lines) {
    opened = opened || line.rfind("open ", 0) == 0;
    if (line.rfind("look ", 0) != 0) {
      since.push_back(line);
      continue;
    }
    ASSERT_LT(seen, looks.size()) << testplane::TranscriptText();
    EXPECT_EQ(Mismatch(looks[seen], line, since, root), "")
        << "look " << seen + 1 << ": " << Describe(looks[seen]) << "\n"
        << testplane::TranscriptText();
    ++seen;
    since.clear();
  }
  EXPECT_EQ(seen, looks.size()) << testplane::TranscriptText();
  EXPECT_EQ(opened, test.opensInstaller) << testplane::TranscriptText();
}

INSTANTIATE_TEST_SUITE_P(Table, InProcess, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keytable
