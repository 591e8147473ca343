// Payload names are UTF-8 whatever the user's locale: libarchive converts a
// name between the archive's UTF-8 and the calling thread's character set,
// and in the C locale it cannot convert "été.txt" at all. While one of these
// lives, the thread's character set is UTF-8 (C.UTF-8); a name that is not
// valid UTF-8 still cannot be converted, and stays refused.
#pragma once

#include <locale.h>

class Utf8Names {
 public:
  Utf8Names();
  ~Utf8Names();
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t mPrevious = nullptr;
};
