// SHA-256 digests of data read block by block, taken on a second thread
// while the reader goes on with the blocks already read: a large payload's
// digests then cost the install next to nothing. The reader fills the
// buffers it is given, in turn; each buffer comes back for filling once it
// has been digested and the reader has moved on to the next one.
//
// The data is one message (Finish gives its digest), or a run of messages
// each ended with the digest it must have, compared on the second thread, so
// that the reader never waits at a message's end.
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

  static constexpr size_t kNone = ~size_t{0};

  bool Ready() const { return mDigest.Ready(); }
  size_t BlockSize() const { return mBlockSize; }
  // The buffer to fill next (BlockSize() bytes); the one given before must
  // be done with. Waits while it is still being digested.
  char* NextBuffer();
  // The buffer NextBuffer gave, holding `size` bytes, is to be digested.
  void Add(size_t size);
  // What was added since the last message ended is a message, whose digest
  // must be `expected` (kept by the caller until Mismatch has answered).
  void EndMessage(const std::string& expected);
  // Once every block is digested: the place, counted from 0, of the first
  // message whose digest was not the one expected; kNone when all were.
  size_t Mismatch();
  // The digest of everything added since the last message ended; nothing
  // may be added afterwards.
  std::string Finish();

 private:
  struct Slot {
    size_t size = 0;
    const std::string* ends = nullptr;  // a message ends here, with this digest
  };
  void Work();
  // Digests the slot's block, or ends its message.
  void Digest(const Slot& slot, const char* buffer);
  // The slot to fill next, once what it held before is digested; then
  // handed over (the lock is let go).
  Slot& Take(std::unique_lock<std::mutex>& lock);
  void Hand(std::unique_lock<std::mutex>& lock);

  static constexpr size_t kBuffers = 4;
  const size_t mBlockSize;
  std::vector<char> mBuffers[kBuffers];
  Slot mSlots[kBuffers];
  Sha256 mDigest;
  size_t mMessages = 0;  // ended and digested
  size_t mMismatch = kNone;
  std::mutex mMutex;
  std::condition_variable mChanged;
  uint64_t mAdded = 0;     // slots handed over
  uint64_t mDigested = 0;  // of which digested
  bool mStop = false;
  std::thread mWorker;  // none when no thread could be had: then each slot is digested at once
};
