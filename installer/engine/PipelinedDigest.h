// The SHA-256 of a file read block by block, taken on a second thread while
// the reader goes on with the blocks already read: a large payload's digest
// then costs the install next to nothing. The reader fills the buffers it is
// given, in turn; each buffer comes back for filling once it has been
// digested and the reader has moved on to the next one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Digest.h"

class PipelinedDigest {
 public:
  explicit PipelinedDigest(size_t blockSize);
  ~PipelinedDigest();
  PipelinedDigest(const PipelinedDigest&) = delete;
  PipelinedDigest& operator=(const PipelinedDigest&) = delete;

  bool Ready() const { return mDigest.Ready(); }
  size_t BlockSize() const { return mBlockSize; }
  // The buffer to fill next (BlockSize() bytes); the one given before must
  // be done with. Waits while it is still being digested.
  char* NextBuffer();
  // The buffer NextBuffer gave, holding `size` bytes, is to be digested.
  void Add(size_t size);
  // The digest of everything added; nothing may be added afterwards.
  std::string Finish();

 private:
  void Work();

  static constexpr size_t kBuffers = 4;
  const size_t mBlockSize;
  std::vector<char> mBuffers[kBuffers];
  size_t mSizes[kBuffers] = {};
  Sha256 mDigest;
  std::mutex mMutex;
  std::condition_variable mChanged;
  uint64_t mAdded = 0;     // blocks handed over
  uint64_t mDigested = 0;  // of which digested
  bool mStop = false;
  std::thread mWorker;  // none when no thread could be had: then Add digests at once
};
