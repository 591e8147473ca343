// Controls' 32-bit values and ranges: a progress bar's amount, a scrolling
// text's first line shown.
#include <algorithm>

#include "toolbox/WindowModel.h"

namespace {

// Null and the kinds without a range fail here, so the setters below pass over them without a
// word, while the getters answer the stored numbers for any control.
bool HasValue(ControlRef control) {
  return control != nullptr &&
         (control->kind == ViewKind::kProgressBar || control->kind == ViewKind::kScrollingText);
}

void Changed(ControlRef control, SInt32 value, SInt32 minimum, SInt32 maximum) {
  // std::clamp needs its low bound not above its high one, so the maximum gives way first: a
  // minimum of 10 with a maximum of 5 becomes the range 10 to 10, and any value ends as 10.
  maximum = std::max(minimum, maximum);
  value = std::clamp(value, minimum, maximum);
  // A call that changes none of the three leaves the window unnoted.
  if (value == control->value && minimum == control->minimum && maximum == control->maximum) return;
  control->value = value;
  control->minimum = minimum;
  control->maximum = maximum;
  NoteWindowChanged(control->window);
}

}  // namespace

void SetControl32BitValue(ControlRef control, SInt32 value) {
  if (HasValue(control)) Changed(control, value, control->minimum, control->maximum);
}

SInt32 GetControl32BitValue(ControlRef control) {
  return control == nullptr ? 0 : control->value;
}

// A scrolling text's range follows its text and its size alone.
void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
  // A minimum above the maximum takes the maximum along: 0 to 100 with a new minimum of 150
  // becomes 150 to 150.
  if (HasValue(control) && control->kind != ViewKind::kScrollingText)
    Changed(control, control->value, minimum, std::max(minimum, control->maximum));
}

SInt32 GetControl32BitMinimum(ControlRef control) {
  return control == nullptr ? 0 : control->minimum;
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  // A maximum below the minimum pulls the minimum down with it: 10 to 100 with a new maximum of 5
  // becomes 5 to 5, the value following.
  if (HasValue(control) && control->kind != ViewKind::kScrollingText)
    Changed(control, control->value, std::min(control->minimum, maximum), maximum);
}

SInt32 GetControl32BitMaximum(ControlRef control) {
  return control == nullptr ? 0 : control->maximum;
}
