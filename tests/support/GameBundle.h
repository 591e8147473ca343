// Copies of the game made on disk for the tests: a real bundle with its
// Info.plist and its "GameData".
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/Updater.h"

namespace support {

// Builds a small application bundle on disk from a description with defaults, so that a test
// spells out only what should differ. MakeGame lays out the folders, writes the property list that
// InfoPlist composes from the version, type and creator, and then shapes
// Contents/Resources/GameData as the enum value asks.
enum class GameData { kFolder, kFile, kLinkToFolder, kDanglingLink, kNone };

struct GameSpec {
  std::string version = "1.0.5";
  std::string type = "APPL";
  std::string creator = "Vlmr";
  GameData gameData = GameData::kFolder;
};

// The three fields go into the XML as they are, so they must not hold characters such as & or <
// that need escaping.
inline std::string InfoPlist(const GameSpec& game) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<plist version=\"1.0\"><dict>\n"
         "<key>CFBundleExecutable</key><string>Velmara</string>\n"
         "<key>CFBundleIdentifier</key><string>com.velmara.game</string>\n"
         "<key>CFBundlePackageType</key><string>" +
         game.type +
         "</string>\n"
         "<key>CFBundleSignature</key><string>" +
         game.creator +
         "</string>\n"
         "<key>CFBundleVersion</key><string>" +
         game.version +
         "</string>\n"
         "</dict></plist>\n";
}

// Makes <folder>/<name> as a game bundle and answers its path.
inline fs::path MakeGame(const fs::path& folder, const std::string& name = "Velmara.app",
                         const GameSpec& game = {}) {
  fs::path app = folder / name;
  // Missing parents are made too, so `folder` need not exist yet.
  fs::create_directories(app / "Contents/MacOS");
  fs::create_directories(app / "Contents/Resources");
  WriteFile(app / "Contents/Info.plist", InfoPlist(game));
  fs::path data = app / "Contents/Resources/GameData";
  switch (game.gameData) {
    case GameData::kFolder:
      fs::create_directories(data);
      WriteFile(data / "world.dat", "level 1\n");
      break;
    case GameData::kFile:
      WriteFile(data, "data\n");
      break;
    case GameData::kLinkToFolder:
      fs::create_directories(app / "Contents/Resources/RealData");
      // The target is relative to the link's own folder, so it reaches the RealData made just
      // above wherever the bundle lies.
      fs::create_directory_symlink("RealData", data);
      break;
    case GameData::kDanglingLink:
      // Nothing named Missing is made here: the link itself exists, but following it fails.
      fs::create_symlink("Missing", data);
      break;
    case GameData::kNone:
      break;
  }
  return app;
}

}  // namespace support
