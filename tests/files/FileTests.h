// Shared pieces of the file, launch and process tests: a fixture that proves
// every Core Foundation object and descriptor a test made was released,
// scratch folders, files and bundles on disk.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "CFRuntime.h"
#include "Counters.h"
#include "Faults.h"
#include "host/HostTest.h"  // WriteFile, ScopedEnv

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { descriptors_ = CounterGet("descriptors"); }
  void TearDown() override {
    FaultClearAll();
    EXPECT_EQ(host::LiveObjectCount(nullptr), 0) << "still live: " << host::LiveObjectSummary();
    EXPECT_EQ(CounterGet("descriptors"), descriptors_);
  }

 private:
  long descriptors_ = 0;
};

// A folder under /tmp, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = "/tmp/platformtest.XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A bundle folder with an XML Info.plist that gives its package type and
// signature (none when empty), and an empty Contents/MacOS/.
inline void MakeBundle(const std::string& path, const std::string& type,
                       const std::string& signature) {
  std::filesystem::create_directories(path + "/Contents/MacOS");
  std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n<dict>\n";
  if (!type.empty()) plist += "<key>CFBundlePackageType</key><string>" + type + "</string>\n";
  if (!signature.empty())
    plist += "<key>CFBundleSignature</key><string>" + signature + "</string>\n";
  plist += "</dict>\n</plist>\n";
  WriteFile(path + "/Contents/Info.plist", plist);
}
