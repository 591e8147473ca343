// The kill points of the engine, for tests of interrupted installs; they may
// be passed on either of the threads that build the staging copy.
#include "TestStop.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

void TestStopPoint(const char* name) {
  static const char* pauses = std::getenv("INSTALLER_TEST_PAUSE_AT");
  if (pauses != nullptr &&
      ("," + std::string(pauses) + ",").find("," + std::string(name) + ",") != std::string::npos)
    raise(SIGSTOP);
  static const char* setting = std::getenv("INSTALLER_TEST_STOP_AT");
  static std::atomic<long> passed(0);
  if (setting == nullptr) return;
  std::string wanted = setting;
  long count = 1;
  size_t colon = wanted.find(':');
  if (colon != std::string::npos) {
    count = std::strtol(wanted.c_str() + colon + 1, nullptr, 10);
    wanted.resize(colon);
  }
  if (wanted != name || ++passed < count) return;
  kill(getpid(), SIGKILL);
  _exit(137);
}
