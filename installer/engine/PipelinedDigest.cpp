// A ring of buffers between the reader, the thread that digests them and,
// when the blocks come from a file, the thread that reads them ahead.
#include "PipelinedDigest.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

// Passes blocks through a ring of four buffers, digesting them in order while the reader uses
// them. The ring runs on counters that only grow: a slot's index is a counter modulo four, Take
// waits until the next slot is free, Hand publishes it, and Work digests it and raises mDigested.
// The mutex guards the counters and slots, and the threads let it go while they read or digest a
// block. With no worker thread, Hand digests the slot itself.
PipelinedDigest::PipelinedDigest(size_t blockSize) : mBlockSize(blockSize) {
  Start();
}

PipelinedDigest::PipelinedDigest(size_t blockSize, int fd) : mBlockSize(blockSize), mFile(fd) {
  Start();
}

void PipelinedDigest::Start() {
  for (std::vector<char>& buffer : mBuffers) buffer.resize(mBlockSize);
  // Without a thread, each slot is digested as it is handed over, and a
  // file is read as its blocks are asked for.
  try {
    // The worker starts first: if it cannot, the reader is not started either, and Hand digests on
    // the caller's own thread.
    mWorker = std::thread(&PipelinedDigest::Work, this);
    if (mFile >= 0) mReader = std::thread(&PipelinedDigest::ReadAhead, this);
  } catch (const std::system_error&) {
  }
}

PipelinedDigest::~PipelinedDigest() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mChanged.notify_all();
  for (std::thread* thread : {&mReader, &mWorker}) {
    if (thread->joinable()) thread->join();
  }
}

PipelinedDigest::Slot& PipelinedDigest::Take(std::unique_lock<std::mutex>& lock) {
  mChanged.wait(lock, [&] {
    // With mAdded at 4, slot 0 is wanted again: it is free once mDigested is at least 1 and, for a
    // file, mReleased is too.
    return mStop || (mDigested + kBuffers > mAdded && (mFile < 0 || mReleased + kBuffers > mAdded));
  });
  return mSlots[mAdded % kBuffers];
}

void PipelinedDigest::Hand(std::unique_lock<std::mutex>& lock) {
  if (!mWorker.joinable()) {
    Digest(mSlots[mAdded % kBuffers], mBuffers[mAdded % kBuffers].data());
    ++mDigested;
  }
  ++mAdded;
  lock.unlock();
  mChanged.notify_all();
}

char* PipelinedDigest::NextBuffer() {
  std::unique_lock<std::mutex> lock(mMutex);
  Take(lock);
  return mBuffers[mAdded % kBuffers].data();
}

void PipelinedDigest::Add(size_t size) {
  std::unique_lock<std::mutex> lock(mMutex);
  Slot& slot = Take(lock);
  slot = {size, nullptr};
  Hand(lock);
}

void PipelinedDigest::EndMessage(const std::string& expected) {
  std::unique_lock<std::mutex> lock(mMutex);
  Slot& slot = Take(lock);
  // The end takes a slot of its own, so it is met in order, after the message's blocks.
  slot = {0, &expected};
  Hand(lock);
}

size_t PipelinedDigest::Mismatch() {
  std::unique_lock<std::mutex> lock(mMutex);
  mChanged.wait(lock, [&] { return mDigested == mAdded; });
  return mMismatch;
}

std::string PipelinedDigest::Finish() {
  std::unique_lock<std::mutex> lock(mMutex);
  mChanged.wait(lock, [&] { return mDigested == mAdded; });
  return mDigest.Finish();
}

bool PipelinedDigest::ReadOne(std::unique_lock<std::mutex>& lock) {
  Slot& slot = Take(lock);
  if (mStop) {
    lock.unlock();
    return false;
  }
  char* buffer = mBuffers[mAdded % kBuffers].data();
  // The slot stays this thread's while the lock is open, since mAdded has not moved and no other
  // thread adds.
  lock.unlock();
  ssize_t got;
  do {
    got = pread(mFile, buffer, mBlockSize, mOffset);
  } while (got < 0 && errno == EINTR);
  int error = got < 0 ? errno : 0;
  lock.lock();
  if (got <= 0) {
    mRead = true;
    mError = error;
    lock.unlock();
    mChanged.notify_all();
    return false;
  }
  mOffset += got;
  slot = {static_cast<size_t>(got), nullptr};
  Hand(lock);
  return true;
}

void PipelinedDigest::ReadAhead() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (ReadOne(lock)) lock.lock();
}

ssize_t PipelinedDigest::NextRead(const char** block, int* error) {
  std::unique_lock<std::mutex> lock(mMutex);
  // The block given before is done with: its slot may be filled again.
  mReleased = mTaken;
  if (mTaken == mAdded && !mRead && !mReader.joinable()) {
    // No thread reads ahead: this one reads the next block.
    ReadOne(lock);
    lock.lock();
  } else {
    mChanged.notify_all();
  }
  mChanged.wait(lock, [&] { return mTaken < mAdded || mRead; });
  // An error is told only after the blocks read before it have been taken.
  if (mTaken == mAdded) {
    *error = mError;
    return mError != 0 ? -1 : 0;
  }
  size_t index = mTaken++ % kBuffers;
  *block = mBuffers[index].data();
  return static_cast<ssize_t>(mSlots[index].size);
}

void PipelinedDigest::Digest(const Slot& slot, const char* buffer) {
  if (slot.ends == nullptr) {
    mDigest.Update(buffer, slot.size);
    return;
  }
  // mMessages is still this message's place, counted from 0: if the third message is the first to
  // differ, mMismatch becomes 2.
  if (mDigest.Finish() != *slot.ends && mMismatch == kNone) mMismatch = mMessages;
  ++mMessages;
}

void PipelinedDigest::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mChanged.wait(lock, [&] { return mStop || mDigested < mAdded; });
    if (mDigested == mAdded) return;  // stopped
    size_t index = mDigested % kBuffers;
    Slot slot = mSlots[index];
    lock.unlock();
    Digest(slot, mBuffers[index].data());
    lock.lock();
    // Raised only after the digest is done, as this is what lets Take give the buffer out again.
    ++mDigested;
    mChanged.notify_all();
  }
}
