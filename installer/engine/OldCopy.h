// The old copy that an install leaves beside the game once the game is new
// and its receipt in place: removed after the install has said it is done,
// so that nobody waits for it. The work folder's journal says that a
// removal is under way; one that is interrupted is finished by the next run.
#pragma once

#include <string>

#include "HandOff.h"

class OldCopy {
 public:
  OldCopy() = default;
  // What is still pending is removed at once.
  ~OldCopy();
  OldCopy(const OldCopy&) = delete;
  OldCopy& operator=(const OldCopy&) = delete;

  // Takes over the work folder beside the game in the folder open at
  // `folder`, keeping the lock on it that the install holds.
  void Take(int folder, const Destination& destination);
  bool Pending() const { return mFolder >= 0; }

  // Removes it now; what cannot be removed is moved out of the way. Answers
  // the note that says so, or nothing.
  std::string RemoveNow();
  // Removes it in a process of its own, which outlives this one and holds
  // the lock until it is done; what it cannot remove is left to the next
  // run. At once where no process can be had.
  void RemoveInBackground();

 private:
  void MarkRemoving();
  void Release();

  int mFolder = -1;
  Destination mDestination;
};
