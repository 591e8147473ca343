// The journal of an install, in its work folder: which method it uses, how
// far it has come, the pending receipt to put in place, and (for the
// per-file commit) every change the commit makes to the game, so that a
// later run can finish what an interrupted one began without the package.
// It is replaced whole, durably, at each step: a power cut leaves the one
// before or the one after.
//
//   installing 2
//   method exchange | files
//   state prepared | committed | removing
//   tree DEVICE INODE         (exchange: the staging copy's identity)
//   receipt PATH | receipt -
//   aside NAME PATH           (files, committed: the changes, in order)
//   folder PATH
//   move NAME PATH
//   mode MODE PATH
//
// Paths are percent-encoded (PayloadPath.h), the bundle itself ".". An older installer's journal
// ("installing 1" and the staging copy's identity) is read as a prepared
// exchange with no receipt named.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One change of the per-file commit, relative to the game's bundle.
struct CommitOp {
  enum Kind {
    kAside,   // the game's `path` moved to old/`name` (a path the update removes)
    kFolder,  // a folder made at `path` where there is none
    kMove,    // new/`name` renamed to `path`, over what was there
    kMode,    // the folder at `path` given `mode`
  } kind = kMove;
  std::string name;
  std::string path;
  mode_t mode = 0;
};

struct Journal {
  enum class Method { kExchange, kFiles } method = Method::kExchange;
  // prepared: the game is not changed yet, unless an exchange was made
  // (the game is then the staging copy); committed: the per-file commit's
  // changes are to be made, or made again; removing: the game is new and
  // its receipt in place, only the old copy is left to remove.
  enum class State { kPrepared, kCommitted, kRemoving } state = State::kPrepared;
  dev_t device = 0;
  ino_t inode = 0;
  std::string receipt;  // empty: none named
  std::vector<CommitOp> ops;
};

inline constexpr const char* kJournalName = "journal";

// Writes the journal into the work folder open at `work`, durably (the file
// and the folder's entry flushed), or, where nothing depends on it yet, for
// its writer to flush before anything does. Answers 0 or an errno value.
int WriteJournal(int work, const Journal& journal, bool durable = true);
// False when there is none, or it is not one this installer wrote.
bool ReadJournal(int work, Journal* journal);
