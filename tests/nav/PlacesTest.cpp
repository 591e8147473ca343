// The choose dialog's places: which mount points count as the user's volumes.
#include <gtest/gtest.h>

#include "nav/NavPlaces.h"

namespace {

TEST(Places, UserVolumesAreThoseUnderMediaTheUsersRunMediaAndHome) {
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/USB\\040STICK vfat rw 0 0\n"
      "/dev/sr0 /run/media/player/VELMARA_DISC iso9660 ro 0 0\n"
      "/dev/sr1 /run/media/other/THEIRS iso9660 ro 0 0\n"
      "server:/share /home/player/Shared nfs rw 0 0\n"
      "portal /home/player/.cache/doc fuse rw 0 0\n"
      "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
      "/dev/sdd1 /media vfat rw 0 0\n"
      "garbled\n";
  EXPECT_EQ(UserMountPoints(table, "/home/player", "player"),
            (std::vector<std::string>{"/media/USB STICK", "/run/media/player/VELMARA_DISC",
                                      "/home/player/Shared"}));
  // Without a home folder or a user name only /media counts.
  EXPECT_EQ(UserMountPoints(table, "", ""), (std::vector<std::string>{"/media/USB STICK"}));
}

}  // namespace
