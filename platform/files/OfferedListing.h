// A folder's listing handed from the lister that read it to the next one
// that reads the same folder: Launch Services reads the Applications folder
// whole to find an application, and the choose dialog that then opens on the
// folder holding it lists that folder from the same reading instead of a
// second one. A listing is taken once at most, by the next listing of any
// folder, and only while the folder is as it was (the same device, inode,
// modification and change times); what that lister shows is then the folder
// as it was a moment before, as any listing is a moment old once shown.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OfferedListing {
  // What a folder's listing says of one entry, in the order it was read.
  struct Entry {
    uint32_t nameAt;       // where its name (ended by a NUL) begins in names
    unsigned char type;    // its d_type
    unsigned char inside;  // of a folder that was read too: its "Contents" entry's d_type,
                           // or kNoContents; otherwise kNotRead
    ino_t inode;
  };
  static constexpr unsigned char kNotRead = 0xFF;
  static constexpr unsigned char kNoContents = 0xFE;

  struct stat folder {};  // the folder's status, taken before it was read
  std::string names;
  std::vector<Entry> entries;

  const char* NameOf(const Entry& entry) const { return names.data() + entry.nameAt; }
};

// Offers a whole listing, in place of any offered before.
void OfferListing(OfferedListing listing);
// Withdraws what was offered.
void WithdrawListing();
// The listing offered, when it is of the folder that status describes (taken
// just now) as that folder still is; whatever was offered is withdrawn.
std::optional<OfferedListing> TakeOfferedListing(const struct stat& folder);
