// The checked reader: what is read whole, what is refused without a read
// (above all a FIFO, which would block for ever), and the bounds.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "CheckedFile.h"
#include "HostTest.h"

namespace {

TEST(CheckedFile, WhatIsReadAndWhatIsRefused) {
  ScratchFolder scratch;
  const std::string& dir = scratch.path();
  WriteFile(dir + "/plain", "0123456789");
  WriteFile(dir + "/empty", "");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  symlink("plain", (dir + "/link").c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir + "/socket";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string path;
    size_t bound;
    CheckedRead expected;
    std::string bytes;
  } const cases[] = {
      {dir + "/plain", 64, CheckedRead::kRead, "0123456789"},
      {dir + "/plain", 10, CheckedRead::kRead, "0123456789"},  // exactly at the bound
      {dir + "/plain", 9, CheckedRead::kTooLarge, ""},
      {dir + "/link", 64, CheckedRead::kRead, "0123456789"},
      {dir + "/empty", 64, CheckedRead::kRead, ""},
      {dir + "/fifo", 64, CheckedRead::kNotRegular, ""},
      {dir + "/folder", 64, CheckedRead::kNotRegular, ""},
      {"/dev/zero", 64, CheckedRead::kNotRegular, ""},
      {"/dev/null", 64, CheckedRead::kNotRegular, ""},
      {socketPath, 64, CheckedRead::kNotOpened, ""},  // a socket cannot even be opened
      {dir + "/absent", 64, CheckedRead::kNotOpened, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path + " within " + std::to_string(test.bound));
    std::string bytes = "left over";
    EXPECT_EQ(ReadCheckedFile(test.path.c_str(), test.bound, bytes), test.expected);
    EXPECT_EQ(bytes, test.bytes);
  }
  close(listener);
}

// Files of /proc say they are empty; they are read to their end all the same,
// within the bound, and a prefix of them may be asked for.
TEST(CheckedFile, FilesOfUnknownSize) {
  int proc = open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(proc, 0);
  std::string status;
  ASSERT_EQ(ReadCheckedFileAt(proc, "status", 1 << 20, status), CheckedRead::kRead);
  EXPECT_EQ(status.compare(0, 5, "Name:"), 0) << status;
  EXPECT_NE(status.find("\nPid:"), std::string::npos);
  std::string small;
  EXPECT_EQ(ReadCheckedFileAt(proc, "status", 16, small), CheckedRead::kTooLarge);
  EXPECT_EQ(small, "");
  EXPECT_EQ(ReadCheckedPrefixAt(proc, "status", 16, small), CheckedRead::kRead);
  EXPECT_EQ(small, status.substr(0, 16));
  close(proc);
}

}  // namespace
