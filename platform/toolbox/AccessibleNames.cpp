// The accessible names of views.
#include "toolbox/AccessibleNames.h"

#include "toolbox/ToolboxText.h"
#include "toolbox/WindowModel.h"

namespace {

// The static text whose frame ends nearest above the view's top, across its
// width, among the views beside it.
ControlRef LabelAbove(ControlRef view) {
  // A view with no parent has no siblings to search, so the caller goes on to its fallbacks.
  if (view->parent == nullptr) return nullptr;
  ControlRef label = nullptr;
  for (auto& child : view->parent->children) {
    ControlRef other = child.get();
    const Rect& at = other->frame;
    if (other == view || other->kind != ViewKind::kStaticText || other->text.empty()) continue;
    // Edges that only touch count vertically but not sideways: for a view with top 100, left 20
    // and right 220, a text with bottom 100 qualifies, while one with left 220 or right 20 does
    // not.
    if (at.bottom > view->frame.top || at.right <= view->frame.left || at.left >= view->frame.right)
      continue;
    // The strict comparison keeps the earlier child when two texts end at the same height.
    if (label == nullptr || at.bottom > label->frame.bottom) label = other;
  }
  return label;
}

}  // namespace

std::string AccessibleName(ControlRef view) {
  if (view == nullptr) return "";
  switch (view->kind) {
    case ViewKind::kStaticText:
    case ViewKind::kPushButton:
      return view->text;
    case ViewKind::kImageView:
    case ViewKind::kProgressBar:
    case ViewKind::kScrollingText:
      break;
    // Other kinds get no name here, even with a static text above them.
    default:
      return "";
  }
  // A label found here is never empty, since LabelAbove skips texts without characters.
  if (ControlRef label = LabelAbove(view)) return label->text;
  if (view->kind == ViewKind::kImageView) return view->window->title;
  if (view->kind == ViewKind::kProgressBar) return ToolboxText("Progress");
  return "";
}

std::string AccessibleKindName(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return ToolboxText("Stop");
    case kAlertCautionAlert:
      return ToolboxText("Caution");
    case kAlertNoteAlert:
      return ToolboxText("Note");
    default:
      return "";
  }
}
