// Who may own the files and folders the installer trusts, and who else may
// write to them: the user who runs it, or root.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// Whether a file of `owner` may be trusted. Inside a user namespace that
// does not map the system's root (the tests' private worlds, made by an
// ordinary user), root's files show as the overflow ID, which then counts
// as root's; anywhere else that ID is an ordinary user's.
bool IsTrustedOwner(uid_t owner);

// Whether the mode of a file or folder lets someone other than its owner
// write to it: the others' write bit, or the group's unless the group is
// the owner's own. Most Linux systems give each user a group of that name
// with nobody else in it, and a umask of 002 that makes every new file and
// folder writable by that group: no other user's hand. (A sticky folder's
// exception is the caller's to make.)
bool OthersMayWrite(const struct stat& status);
