// Shared pieces of the host tests: a fixture that proves every Core
// Foundation object a test made was released, scratch folders, and files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "CFRuntime.h"

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(host::LiveObjectCount(nullptr), 0) << "still live: " << host::LiveObjectSummary();
  }
};

// A folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hosttest.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The locale variables a language lookup reads: LANG set to one value, the
// others unset.
struct ScopedLanguage {
  explicit ScopedLanguage(std::optional<std::string> lang)
      : all("LC_ALL", std::nullopt),
        messages("LC_MESSAGES", std::nullopt),
        langVar("LANG", std::move(lang)),
        list("LANGUAGE", std::nullopt) {}
  ScopedEnv all, messages, langVar, list;
};
