// A ring of buffers between the reader and the thread that digests them.
#include "PipelinedDigest.h"

#include <system_error>

PipelinedDigest::PipelinedDigest(size_t blockSize) : mBlockSize(blockSize) {
  for (std::vector<char>& buffer : mBuffers) buffer.resize(blockSize);
  try {
    mWorker = std::thread(&PipelinedDigest::Work, this);
  } catch (const std::system_error&) {
    // Digested as each slot is handed over, on the reader's thread.
  }
}

PipelinedDigest::~PipelinedDigest() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mChanged.notify_all();
  if (mWorker.joinable()) mWorker.join();
}

PipelinedDigest::Slot& PipelinedDigest::Take(std::unique_lock<std::mutex>& lock) {
  // The slot's last block must have been digested.
  mChanged.wait(lock, [&] { return mDigested + kBuffers > mAdded; });
  return mSlots[mAdded % kBuffers];
}

void PipelinedDigest::Hand(std::unique_lock<std::mutex>& lock) {
  if (!mWorker.joinable()) {
    Digest(mSlots[mAdded % kBuffers], mBuffers[mAdded % kBuffers].data());
    ++mAdded;
    ++mDigested;
    return;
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

void PipelinedDigest::Digest(const Slot& slot, const char* buffer) {
  if (slot.ends == nullptr) {
    mDigest.Update(buffer, slot.size);
    return;
  }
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
    ++mDigested;
    mChanged.notify_all();
  }
}
