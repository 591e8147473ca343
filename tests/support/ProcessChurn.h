// Short-lived processes started and reaped in a loop on a few threads, for as
// long as the object lives: the busy machine that the process list must walk.
// Each runs a shell with a long command line, which takes many reads, so that
// many of them end half-way through being read.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support {

class ProcessChurn {
 public:
  explicit ProcessChurn(int threads = 4) {
    for (int t = 0; t < threads; ++t) mThreads.emplace_back([this] { Run(); });
  }
  ~ProcessChurn() {
    mStop = true;
    for (std::thread& thread : mThreads) thread.join();
  }
  ProcessChurn(const ProcessChurn&) = delete;
  ProcessChurn& operator=(const ProcessChurn&) = delete;

  long Started() const { return mStarted; }

 private:
  void Run() {
    std::string program = "/bin/sh", command = "-c", exit = "exit 0";
    std::string filler(1000, 'x');
    std::vector<char*> argv = {program.data(), command.data(), exit.data()};
    for (int i = 0; i < 300; ++i) argv.push_back(filler.data());
    argv.push_back(nullptr);
    while (!mStop) {
      pid_t pid;
      if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        ++mStarted;
        int status;
        waitpid(pid, &status, 0);
      }
    }
  }

  std::atomic<bool> mStop{false};
  std::atomic<long> mStarted{0};
  std::vector<std::thread> mThreads;
};

}  // namespace support
