// SHA-256 digests of data taken block by block on a second thread, while
// the reader goes on with the blocks already taken: a large payload's
// digests then cost the install next to nothing. The data comes one of two
// ways: the reader fills the buffers it is given, in turn (NextBuffer, Add),
// or a third thread reads a file into them ahead of the reader, which takes
// them as they come (NextRead). Either way a buffer is filled again only
// once it has been digested and the reader has moved on to the next one,
// so that what is digested is what the reader used.
//
// The data is one message (Finish gives its digest), or a run of messages
// each ended with the digest it must have, compared on the second thread, so
// that the reader never waits at a message's end.
#pragma once

#include <sys/types.h>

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
  // Filled by the reader.
  explicit PipelinedDigest(size_t blockSize);
  // Read ahead from the open file `fd` (which stays the caller's), from its
  // start.
  PipelinedDigest(size_t blockSize, int fd);
  ~PipelinedDigest();
  PipelinedDigest(const PipelinedDigest&) = delete;
  PipelinedDigest& operator=(const PipelinedDigest&) = delete;

  static constexpr size_t kNone = ~size_t{0};

  bool Ready() const { return mDigest.Ready(); }
  size_t BlockSize() const { return mBlockSize; }

  // Filled by the reader: the buffer to fill next (BlockSize() bytes); the
  // one given before must be done with. Waits while it is still being
  // digested.
  char* NextBuffer();
  // The buffer NextBuffer gave, holding `size` bytes, is to be digested.
  void Add(size_t size);
  // What was added since the last message ended is a message, whose digest
  // must be `expected` (kept by the caller until Mismatch has answered).
  void EndMessage(const std::string& expected);
  // Once every block is digested: the place, counted from 0, of the first
  // message whose digest was not the one expected; kNone when all were.
  size_t Mismatch();

  // Read ahead: the next block of the file, which stays valid until the
  // next call. Its size; 0 at the file's end; -1 with `error` set when the
  // file cannot be read.
  ssize_t NextRead(const char** block, int* error);

  // The digest of everything since the last message ended; nothing may be
  // added afterwards.
  std::string Finish();

 private:
  struct Slot {
    size_t size = 0;
    const std::string* ends = nullptr;  // a message ends here, with this digest
  };
  void Work();
  void ReadAhead();
  // Reads the file's next block into the slot to fill next; false at the
  // file's end, on an error or once stopped (the lock is let go, always).
  bool ReadOne(std::unique_lock<std::mutex>& lock);
  // Digests the slot's block, or ends its message.
  void Digest(const Slot& slot, const char* buffer);
  // The slot to fill next, once what it held before is digested and done
  // with; then handed over, and the lock let go.
  Slot& Take(std::unique_lock<std::mutex>& lock);
  void Hand(std::unique_lock<std::mutex>& lock);
  void Start();

  static constexpr size_t kBuffers = 4;
  const size_t mBlockSize;
  const int mFile = -1;  // read ahead from, or -1
  std::vector<char> mBuffers[kBuffers];
  Slot mSlots[kBuffers];
  Sha256 mDigest;
  size_t mMessages = 0;  // ended and digested
  size_t mMismatch = kNone;
  std::mutex mMutex;
  std::condition_variable mChanged;
  uint64_t mAdded = 0;     // slots handed over
  uint64_t mDigested = 0;  // of which digested
  uint64_t mTaken = 0;     // read ahead: of which given to the reader,
  uint64_t mReleased = 0;  // and of those done with
  off_t mOffset = 0;       // read ahead: where the next block begins
  bool mRead = false;      // the file's end, or an error, reached
  int mError = 0;
  bool mStop = false;
  std::thread mWorker;  // none when no thread could be had: then each slot is digested at once
  std::thread mReader;  // reads ahead; none when no thread could be had, or none is asked for
};
