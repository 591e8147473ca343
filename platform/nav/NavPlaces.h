// The places a choose dialog offers beside its list, so that a user can
// jump to a usual folder in one click: the home folder, the Applications
// folder, the whole computer, and the volumes the user has mounted.
#pragma once

#include <string>
#include <vector>

struct NavPlace {
  enum class Kind { kHome, kApplications, kComputer, kVolume };
  Kind kind;
  std::string name;  // as shown, in the user's language for all but volumes
  std::string path;  // absolute
};

// The places that exist now, in that order.
std::vector<NavPlace> NavPlaces();

// The mount points of a mount table (the text of /proc/self/mounts) that a
// user counts as their volumes: those under /media/, under /run/media/USER/
// and inside the home folder. Octal escapes (\040 for a space) are undone.
std::vector<std::string> UserMountPoints(const std::string& table, const std::string& home,
                                         const std::string& user);
