// The thread's character set, UTF-8 for a while.
#include "Utf8Names.h"

namespace {

// Made once and kept for the life of the process, as uselocale needs it to be.
locale_t Utf8Locale() {
  static const locale_t sLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return sLocale;
}

}  // namespace

Utf8Names::Utf8Names() {
  // Without C.UTF-8 the thread keeps its locale.
  if (locale_t utf8 = Utf8Locale()) mPrevious = uselocale(utf8);
}

Utf8Names::~Utf8Names() {
  if (mPrevious != nullptr) uselocale(mPrevious);
}
