// The test user's groups, for the cases about who else may write to a
// folder: the installer takes a write bit of the owner's own group (of the
// owner's name, nobody else in it) for the owner's.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace installer {

// Whether the user's primary group is their own.
inline bool PrimaryGroupIsOwn() {
  const passwd* user = getpwuid(geteuid());
  if (user == nullptr) return false;
  const std::string name = user->pw_name;
  const gid_t gid = user->pw_gid;
  const group* entry = getgrgid(gid);
  if (entry == nullptr || name != entry->gr_name) return false;
  for (char** member = entry->gr_mem; *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  bool alone = true;
  setpwent();
  while (const passwd* other = getpwent()) {
    if (other->pw_gid == gid && other->pw_uid != geteuid()) alone = false;
  }
  endpwent();
  return alone;
}

// A group other than the user's primary one that the test may give its files
// to (root may give any; another user one of their other groups), or -1.
inline gid_t AnotherGroup() {
  if (geteuid() == 0) return 4242;
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  groups.resize(static_cast<size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
  for (gid_t each : groups) {
    if (each != getegid()) return each;
  }
  return static_cast<gid_t>(-1);
}

}  // namespace installer
