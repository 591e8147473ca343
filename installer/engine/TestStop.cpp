// The test stops of the engine: nothing in the installer users get; kills
// and pauses in the testing copy. A point may be passed on either of the
// threads that build the staging copy.
#include "TestStop.h"

#ifndef INSTALLER_TEST_STOPS

void TestStopPoint(const char*) {}

int TestStopDescriptor() {
  return -1;
}

long TestExchangeLimit(long otherwise) {
  return otherwise;
}

#else

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

void StopIfAsked(const char* name) {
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

void PauseIfAsked(const char* name) {
  static const char* point = std::getenv("INSTALLER_TEST_PAUSE_AT");
  static const char* socket = std::getenv("INSTALLER_TEST_PAUSE_FD");
  static std::atomic<bool> paused(false);
  if (point == nullptr || socket == nullptr || std::string(point) != name || paused.exchange(true))
    return;
  int fd = std::atoi(socket);
  std::string line = std::string("paused ") + name + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
  char answer;
  while (read(fd, &answer, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

// Stops the whole process (SIGSTOP) at each of the listed points, for a test
// that looks at what a window shows there and continues it when done.
void FreezeIfAsked(const char* name) {
  static const char* points = std::getenv("INSTALLER_TEST_FREEZE_AT");
  if (points != nullptr &&
      ("," + std::string(points) + ",").find("," + std::string(name) + ",") != std::string::npos)
    raise(SIGSTOP);
}

}  // namespace

void TestStopPoint(const char* name) {
  FreezeIfAsked(name);
  StopIfAsked(name);
  PauseIfAsked(name);
}

int TestStopDescriptor() {
  const char* socket = std::getenv("INSTALLER_TEST_PAUSE_FD");
  return socket == nullptr ? -1 : std::atoi(socket);
}

long TestExchangeLimit(long otherwise) {
  const char* value = std::getenv("INSTALLER_TEST_EXCHANGE_LIMIT");
  return value == nullptr ? otherwise : std::strtol(value, nullptr, 10);
}

#endif
