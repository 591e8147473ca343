// Who may own what the installer trusts.
#include "TrustedOwner.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Whether the system's root has no place in this process's user namespace:
// inside one made by an ordinary user, as the tests' private worlds are,
// root's folders ("/" among them) show as the overflow ID, as does any user
// from outside.
bool RootIsUnmapped() {
  std::ifstream map("/proc/self/uid_map");
  if (!map) return false;  // not known: the overflow ID stays an ordinary user's
  unsigned long long inside, outside, count;
  while (map >> inside >> outside >> count) {
    if (outside == 0 && count > 0) return false;
  }
  return true;
}

uid_t OverflowUid() {
  std::ifstream file("/proc/sys/kernel/overflowuid");
  unsigned long id = 65534;
  file >> id;
  return static_cast<uid_t>(id);
}

// Whether `group` is the private group of `owner`: the owner's primary
// group, of the owner's name, no other user's primary group and with no
// member but the owner.
bool IsOwnGroup(uid_t owner, gid_t group) {
  std::vector<char> buffer(16384);
  passwd user;
  passwd* found = nullptr;
  if (getpwuid_r(owner, &user, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      user.pw_gid != group) {
    return false;
  }
  const std::string name = user.pw_name;
  std::vector<char> groupBuffer(16384);
  struct group entry;
  struct group* foundGroup = nullptr;
  if (getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 ||
      foundGroup == nullptr || name != entry.gr_name) {
    return false;
  }
  for (char** member = entry.gr_mem; *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  // The list of users is walked by one thread at a time.
  static std::mutex walking;
  std::lock_guard<std::mutex> lock(walking);
  bool alone = true;
  setpwent();
  passwd* other = nullptr;
  int error = 0;
  while (alone && (error = getpwent_r(&user, buffer.data(), buffer.size(), &other)) == 0) {
    alone = other->pw_gid != group || other->pw_uid == owner;
  }
  endpwent();
  // A user that could not be read might be one more of the group.
  return alone && error == ENOENT;
}

}  // namespace

bool OthersMayWrite(const struct stat& status) {
  if ((status.st_mode & S_IWOTH) != 0) return true;
  return (status.st_mode & S_IWGRP) != 0 && !IsOwnGroup(status.st_uid, status.st_gid);
}

bool IsTrustedOwner(uid_t owner) {
  if (owner == geteuid() || owner == 0) return true;
  static const bool overflowIsRoot = RootIsUnmapped();
  static const uid_t overflow = OverflowUid();
  return overflowIsRoot && owner == overflow;
}
