// Removing the old copy after the install is done.
#include "OldCopy.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "Journal.h"
#include "TestStop.h"
#include "WorkFolder.h"

OldCopy::~OldCopy() {
  if (Pending()) RemoveNow();
}

void OldCopy::Take(int folder, const Destination& destination) {
  Release();
  mFolder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  mDestination = destination;
}

void OldCopy::Release() {
  if (mFolder >= 0) close(mFolder);
  mFolder = -1;
}

// The journal says the rest is a removal: a later run neither finishes the
// install again nor waits for anything but the removal.
void OldCopy::MarkRemoving() {
  std::string name = WorkFolderName(mDestination.name);
  int work = openat(mFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  Journal journal;
  if (work >= 0 && ReadJournal(work, &journal)) {
    journal.state = Journal::State::kRemoving;
    journal.ops.clear();
    WriteJournal(work, journal);
  }
  if (work >= 0) close(work);
  TestStopPoint("removing");
}

std::string OldCopy::RemoveNow() {
  if (!Pending()) return {};
  MarkRemoving();
  std::string note = RemoveWorkFolder(mFolder, mDestination);
  Release();
  return note;
}

void OldCopy::RemoveInBackground() {
  if (!Pending()) return;
  pid_t child = fork();
  if (child < 0) {
    RemoveNow();
    return;
  }
  if (child == 0) {
    // A grandchild, which nobody here need wait for, in a session of its
    // own: neither the terminal's hang-up nor its Ctrl-C reach it.
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(quiet, stream);
    // Nothing of this process is held open by the removal but the folder:
    // no pipe or terminal waits for it to end.
    std::vector<int> keep = {mFolder, TestStopDescriptor()};
    std::sort(keep.begin(), keep.end());
    unsigned next = 3;
    for (int fd : keep) {
      if (fd < static_cast<int>(next)) continue;
      if (static_cast<unsigned>(fd) > next) close_range(next, static_cast<unsigned>(fd) - 1, 0);
      next = static_cast<unsigned>(fd) + 1;
    }
    close_range(next, ~0U, 0);
    MarkRemoving();
    RemoveWorkFolder(mFolder, mDestination, true);
    _exit(0);
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  Release();
}
