// Who may own what the installer trusts.
#include "TrustedOwner.h"

#include <unistd.h>

#include <fstream>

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

}  // namespace

bool IsTrustedOwner(uid_t owner) {
  if (owner == geteuid() || owner == 0) return true;
  static const bool overflowIsRoot = RootIsUnmapped();
  static const uid_t overflow = OverflowUid();
  return overflowIsRoot && owner == overflow;
}
