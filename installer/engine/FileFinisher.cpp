// A queue of written files and the thread that finishes them.
#include "FileFinisher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

// Finishes written files on a worker thread: sets mode and modification time, starts the writing
// to disk and closes the descriptor. Hand queues a file, and Work takes it off and runs Do; where
// no thread could be started, Hand runs Do itself. The mutex guards the queue, the flags and the
// first failure, and one condition variable serves every wait.
FileFinisher::FileFinisher() {
  try {
    mWorker = std::thread(&FileFinisher::Work, this);
  } catch (const std::system_error&) {
  }
}

FileFinisher::~FileFinisher() {
  int error;
  // Drains the queue before mStop is set, so that every descriptor handed over is closed.
  Finish(&error);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mChanged.notify_all();
  if (mWorker.joinable()) mWorker.join();
}

void FileFinisher::Do(const Written& file) {
  int error = 0;
  bool failed;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    failed = mFailed != nullptr;
  }
  // After a first failure, later files are only closed.
  if (!failed) {
    if (fchmod(file.fd, file.mode) != 0) error = errno;
    if (error == 0) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {file.modified, 0}};
      futimens(file.fd, times);
      // A length of 0 means up to the end of the file. This only starts the writing; durability
      // still takes an fsync.
      sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
  }
  if (close(file.fd) != 0 && !failed && error == 0) error = errno;
  if (error == 0) return;
  std::lock_guard<std::mutex> lock(mMutex);
  if (mFailed == nullptr) {
    mFailed = file.entry;
    mError = error;
  }
}

void FileFinisher::Hand(int fd, mode_t mode, time_t modified, const BomEntry* entry) {
  Written file{fd, mode, modified, entry};
  if (!mWorker.joinable()) {
    Do(file);
    return;
  }
  std::unique_lock<std::mutex> lock(mMutex);
  mChanged.wait(lock, [&] { return mQueue.size() < kPending; });
  mQueue.push_back(file);
  lock.unlock();
  mChanged.notify_all();
}

bool FileFinisher::Failed() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mFailed != nullptr;
}

const BomEntry* FileFinisher::Finish(int* error) {
  std::unique_lock<std::mutex> lock(mMutex);
  mChanged.wait(lock, [&] { return mQueue.empty() && !mBusy; });
  *error = mError;
  return mFailed;
}

void FileFinisher::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mChanged.wait(lock, [&] { return mStop || !mQueue.empty(); });
    if (mQueue.empty()) return;  // stopped
    Written file = mQueue.front();
    mQueue.pop_front();
    // Set under the same lock as the pop, so Finish cannot take an empty queue for finished work.
    mBusy = true;
    lock.unlock();
    mChanged.notify_all();
    Do(file);
    lock.lock();
    mBusy = false;
    mChanged.notify_all();
  }
}
