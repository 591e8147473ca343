// What the hand-off checks before it writes anything: the chosen copy's
// version and its "GameData".
#include <plist/plist.h>

#include "HandOffTest.h"

namespace handoff {
namespace {

// Hands off game copies made for the purpose and compares the result code with what is left on
// disk and whether the package was opened. The codes tell the refusals apart: 3 for a version that
// is not older, 5 for no GameData, 8 for a GameData link that leads nowhere and 7 when no
// reference to it can be had. Pre-releases count as older or not by their stage: 1.0.6b1 passes,
// 1.0.6fc1 is refused. The hand-off directory is one fixed place, so the loops remove it before
// each case; otherwise files of an accepted copy would spoil the check after a refused one.
TEST_F(HandOffTest, VersionAtOrAboveTheUpdateIsRefused) {
  struct Case {
    const char* version;
    OSStatus expected;
  };
  const Case cases[] = {
      {"1.0.6", 3},     {"1.0.7", 3},       {"1.1", 3},         {"2.0", 3},      {"1.0.6fc1", 3},
      {"1.0.5", noErr}, {"1.0.6b1", noErr}, {"1.0.6a9", noErr}, {"junk", noErr}, {"", noErr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.version);
    RemoveDirectory();
    testplane::StartHeadless("");
    support::GameSpec copy;
    copy.version = test.version;
    fs::path game = support::MakeGame(mScratch / test.version, "Velmara.app", copy);
    EXPECT_EQ(HandOff(game.string()), test.expected);
    EXPECT_EQ(fs::exists(kDirectory), test.expected == noErr) << "refused: nothing is made";
    EXPECT_EQ(PackageOpened(), test.expected == noErr);
  }
}

TEST_F(HandOffTest, GameDataMustBeThereAndResolve) {
  struct Case {
    support::GameData gameData;
    OSStatus expected;
  };
  // A dangling link and a missing GameData get different codes: the first has an entry in the
  // folder that does not resolve, the second has no entry at all.
  const Case cases[] = {
      {support::GameData::kFolder, noErr},
      {support::GameData::kFile, noErr},
      {support::GameData::kLinkToFolder, noErr},
      {support::GameData::kDanglingLink, 8},
      {support::GameData::kNone, 5},
  };
  int index = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(index);
    RemoveDirectory();
    testplane::StartHeadless("");
    support::GameSpec copy;
    copy.gameData = test.gameData;
    // The index names a fresh folder for each case and moves on only here, after the trace above
    // has taken its value.
    fs::path game = support::MakeGame(mScratch / std::to_string(index++), "Velmara.app", copy);
    EXPECT_EQ(HandOff(game.string()), test.expected);
    EXPECT_EQ(fs::exists(kDirectory), test.expected == noErr);
    EXPECT_EQ(HandOffFiles().size(), test.expected == noErr ? 5u : 0u);
  }
}

TEST_F(HandOffTest, InfoPlistInOtherFormsOrBroken) {
  fs::path game = support::MakeGame(mScratch / "binary");
  support::GameSpec newer;
  newer.version = "1.0.6";
  std::string xml = support::InfoPlist(newer);
  // Stays null if the XML cannot be parsed, which the assertion below relies on.
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  ASSERT_NE(root, nullptr);
  char* binary = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &binary, &length);
  // The length is passed along because a binary plist holds zero bytes, at which a plain C string
  // would end.
  support::WriteFile(game / "Contents/Info.plist", std::string(binary, length));
  free(binary);
  plist_free(root);
  // Makes sure the file really is in the binary form; with XML left in place the refusal below
  // would prove nothing about it.
  ASSERT_EQ(support::ReadFile(game / "Contents/Info.plist").substr(0, 6), "bplist");
  EXPECT_EQ(HandOff(game.string()), 3) << "a binary Info.plist is read as well";

  fs::path broken = support::MakeGame(mScratch / "broken");
  support::WriteFile(broken / "Contents/Info.plist", "<plist><dict><key>CFBundleVersion</key>");
  EXPECT_EQ(HandOff(broken.string()), noErr) << "no version reads as 0: the hand-off goes on";
}

TEST_F(HandOffTest, GameThatVanishesAfterTheChoiceHasNoPath) {
  fs::path game = support::MakeGame(mScratch / "vanishing");
  FSRef reference;
  // The reference has to be made while the game still exists, since FSPathMakeRef needs a real
  // file.
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(game.c_str()), &reference, nullptr),
            noErr);
  NavReplyRecord reply;
  // Only the selection is filled in by hand; zeroing gives the other fields a defined value before
  // NavDisposeReply sees them.
  memset(&reply, 0, sizeof reply);
  ASSERT_EQ(AECreateList(nullptr, 0, false, &reply.selection), noErr);
  // Apple event lists count from 1, so this is the first item.
  ASSERT_EQ(AEPutPtr(&reply.selection, 1, typeFSRef, &reference, sizeof reference), noErr);
  char path[2048];
  EXPECT_EQ(GetPosixPathFromNavReply(&reply, path, sizeof path), noErr);
  EXPECT_STREQ(path, game.c_str());
  fs::remove_all(game);
  // The same reply worked a moment ago, so the 1 comes from the game's removal alone.
  EXPECT_EQ(GetPosixPathFromNavReply(&reply, path, sizeof path), 1);
  NavDisposeReply(&reply);
}

TEST_F(HandOffTest, GameDataOutOfReach) {
  fs::path game = support::MakeGame(mScratch.Path());
  // GameData is in place here, and only the call that turns its URL into a reference fails, with
  // -43 (file not found).
  testplane::InjectFault("CFURLGetFSRef", -43, 1);
  EXPECT_EQ(HandOff(game.string()), 7);
  EXPECT_FALSE(fs::exists(kDirectory));
}

TEST_F(HandOffTest, PlainFolderIsABundleWithoutGameData) {
  fs::create_directories(mScratch / "Games/Plain");
  // A folder with no Info.plist has no version to be refused for, so it ends with the same 5 as a
  // game that lacks GameData.
  EXPECT_EQ(HandOff((mScratch / "Games/Plain").string()), 5);
  EXPECT_FALSE(fs::exists(kDirectory));
}

TEST_F(HandOffTest, CopyUnderAnotherName) {
  fs::path game = support::MakeGame(mScratch.Path(), "Velmara Copy.app");
  ASSERT_EQ(HandOff(game.string()), noErr);
  auto files = HandOffFiles();
  // The name on disk goes into _AppName.txt, while _AppInPackage.txt keeps the name used inside
  // the package. Mixing them up would go unnoticed with a copy that was never renamed.
  EXPECT_EQ(files["_AppName.txt"], "Velmara Copy.app\n");
  EXPECT_EQ(files["_AppInPackage.txt"], "Velmara.app\n");
  EXPECT_EQ(files["_AppPath.txt"], mScratch.Path().string() + "/\n");
}

}  // namespace
}  // namespace handoff
