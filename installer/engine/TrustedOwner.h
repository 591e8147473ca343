// Who may own the files and folders the installer trusts: the user who runs
// it, or root.
#pragma once

#include <sys/types.h>

// Whether a file of `owner` may be trusted. Inside a user namespace that
// does not map the system's root (the tests' private worlds, made by an
// ordinary user), root's files show as the overflow ID, which then counts
// as root's; anywhere else that ID is an ordinary user's.
bool IsTrustedOwner(uid_t owner);
