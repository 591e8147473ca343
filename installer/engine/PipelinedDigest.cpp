// A ring of buffers between the reader and the thread that digests them.
#include "PipelinedDigest.h"

#include <system_error>

PipelinedDigest::PipelinedDigest(size_t blockSize) : mBlockSize(blockSize) {
  for (std::vector<char>& buffer : mBuffers) buffer.resize(blockSize);
  try {
    mWorker = std::thread(&PipelinedDigest::Work, this);
  } catch (const std::system_error&) {
    // Digested as each block is added, on the reader's thread.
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

char* PipelinedDigest::NextBuffer() {
  std::unique_lock<std::mutex> lock(mMutex);
  // The buffer's last block must have been digested.
  mChanged.wait(lock, [&] { return mDigested + kBuffers > mAdded; });
  return mBuffers[mAdded % kBuffers].data();
}

void PipelinedDigest::Add(size_t size) {
  if (!mWorker.joinable()) {
    mDigest.Update(mBuffers[mAdded % kBuffers].data(), size);
    ++mAdded;
    ++mDigested;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mSizes[mAdded % kBuffers] = size;
    ++mAdded;
  }
  mChanged.notify_all();
}

std::string PipelinedDigest::Finish() {
  std::unique_lock<std::mutex> lock(mMutex);
  mChanged.wait(lock, [&] { return mDigested == mAdded; });
  return mDigest.Finish();
}

void PipelinedDigest::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mChanged.wait(lock, [&] { return mStop || mDigested < mAdded; });
    if (mDigested == mAdded) return;  // stopped
    size_t slot = mDigested % kBuffers;
    size_t size = mSizes[slot];
    lock.unlock();
    mDigest.Update(mBuffers[slot].data(), size);
    lock.lock();
    ++mDigested;
    mChanged.notify_all();
  }
}
