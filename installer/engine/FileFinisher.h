// The last steps of each file the payload writes, taken on a thread of its
// own while the next file is written: its mode and time given, its writing
// to the disk started (the flush before the commit waits for it), and its
// descriptor closed. The first that fails is kept.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

struct BomEntry;

class FileFinisher {
 public:
  FileFinisher();
  // Finishes what it was handed.
  ~FileFinisher();
  FileFinisher(const FileFinisher&) = delete;
  FileFinisher& operator=(const FileFinisher&) = delete;

  // Takes the written file open at `fd`, of the bill's `entry`, over; waits
  // while too many are still to finish. Once one has failed, the others
  // are only closed.
  void Hand(int fd, mode_t mode, time_t modified, const BomEntry* entry);
  // Whether one has failed so far.
  bool Failed();
  // Once every file handed is finished: the entry of the first that
  // failed, with its errno value, or null.
  const BomEntry* Finish(int* error);

 private:
  struct Written {
    int fd;
    mode_t mode;
    time_t modified;
    const BomEntry* entry;
  };
  void Work();
  void Do(const Written& file);

  static constexpr size_t kPending = 4;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<Written> mQueue;
  bool mBusy = false;  // one is being finished
  bool mStop = false;
  const BomEntry* mFailed = nullptr;
  int mError = 0;
  std::thread mWorker;  // none when no thread could be had: each is finished as it is handed
};
