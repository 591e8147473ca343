// The one listing on offer.
#include "files/OfferedListing.h"

#include <mutex>

namespace {

// Keeps at most one folder listing for the whole process, under a mutex. Offering replaces it;
// withdrawing and taking both swap it out, so no two callers get the same one.
struct Offer {
  std::mutex lock;
  std::optional<OfferedListing> listing;
};

Offer& TheOffer() {
  static auto* offer = new Offer;  // never destroyed: listings may come at exit
  return *offer;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void OfferListing(OfferedListing listing) {
  Offer& offer = TheOffer();
  std::lock_guard<std::mutex> guard(offer.lock);
  offer.listing = std::move(listing);
}

void WithdrawListing() {
  Offer& offer = TheOffer();
  // Declared outside the locked block, so that a long listing is freed after the lock is released.
  std::optional<OfferedListing> withdrawn;
  {
    std::lock_guard<std::mutex> guard(offer.lock);
    withdrawn.swap(offer.listing);
  }
}

std::optional<OfferedListing> TakeOfferedListing(const struct stat& folder) {
  Offer& offer = TheOffer();
  std::optional<OfferedListing> taken;
  {
    std::lock_guard<std::mutex> guard(offer.lock);
    taken.swap(offer.listing);
  }
  if (taken) {
    const struct stat& was = taken->folder;
    // The change time also catches an edit after which the modification time was set back.
    if (was.st_dev != folder.st_dev || was.st_ino != folder.st_ino ||
        !SameTime(was.st_mtim, folder.st_mtim) || !SameTime(was.st_ctim, folder.st_ctim))
      taken.reset();
  }
  return taken;
}
