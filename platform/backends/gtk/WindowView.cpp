// One toolbox window on the desktop, and its views.
#include "backends/gtk/WindowView.h"

#include <algorithm>
#include <set>
#include <vector>

#include "backends/gtk/AppIcon.h"
#include "backends/gtk/ControlWidgets.h"
#include "backends/gtk/FrameBox.h"
#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/GtkKeys.h"
#include "backends/gtk/StaticText.h"
#include "imaging/ImagePixels.h"
#include "toolbox/AccessibleNames.h"
#include "toolbox/Input.h"

namespace {

// Mirrors one toolbox window into GTK widgets and turns what the user does to them into toolbox
// input. The model stays in charge: Update walks the window's view tree, makes, refreshes or drops
// a widget for each view that needs one, then places the widgets and sets the focus. The GTK
// handlers go the other way, passing closes, keys, clicks and window selection to the Input
// functions without altering the widgets themselves. Widgets are keyed by view pointer, so a view
// that leaves the tree must be dropped before the keys are dereferenced again.
int Width(const Rect& r) {
  return std::max(0, r.right - r.left);
}
// Like Width, gives 0 for a reversed rectangle, so that GTK is not handed a negative size.
int Height(const Rect& r) {
  return std::max(0, r.bottom - r.top);
}

// The kinds that get a widget of their own. A kind added here also needs a case in MakeWidget and
// UpdateView, or it falls into their default branch and becomes a push button.
bool IsShown(ViewKind kind) {
  return kind == ViewKind::kImageView || kind == ViewKind::kStaticText ||
         kind == ViewKind::kPushButton || kind == ViewKind::kProgressBar ||
         kind == ViewKind::kScrollingText;
}

// Push buttons are given the height of their frames: the theme's padding
// would make a 24-pixel button grow out of its place.
void MakeCompact(GtkWidget* button) {
  // Built on the first call and shared by every button after that; it is kept for the life of the
  // program.
  static GtkCssProvider* provider = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "button { min-height: 0; padding: 2px 8px; }", -1,
                                    nullptr);
    return css;
  }();
  gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Tells whether the view is in the window's tree by comparing pointers, so a stale view pointer is
// not dereferenced. The window is checked first because its root is read next.
bool InWindow(WindowRef window, OpaqueControlRef* view) {
  if (!IsLiveWindow(window)) return false;
  std::vector<OpaqueControlRef*> views;
  CollectViews(window->root.get(), views);
  return std::find(views.begin(), views.end(), view) != views.end();
}

}  // namespace

// The caller owns the surface returned and must destroy it. Null stands for no image, an empty
// one, missing pixels or a surface cairo could not make.
cairo_surface_t* SurfaceOfImage(CGImageRef image) {
  if (image == nullptr) return nullptr;
  int width = static_cast<int>(CGImageGetWidth(image));
  int height = static_cast<int>(CGImageGetHeight(image));
  const UInt8* rgba = imaging::ImageRGBA(image);
  if (width <= 0 || height <= 0 || rgba == nullptr) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are written directly, and a mark_dirty afterwards so
  // that it drops what it had cached.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Cairo wants premultiplied alpha in native-endian 32-bit words.
  for (int y = 0; y < height; ++y) {
    // Source rows follow each other with no gap, while the target rows are cairo's stride apart.
    // The size_t cast keeps the offset of a large image from overflowing int.
    const UInt8* from = rgba + static_cast<size_t>(y) * width * 4;
    auto* to = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x, from += 4) {
      uint32_t a = from[3];
      // Division truncates: red 200, green 100, blue 50 at alpha 128 become 100, 50 and 25, stored
      // as 0x80643219. At alpha 0 the whole word is 0.
      uint32_t r = from[0] * a / 255, g = from[1] * a / 255, b = from[2] * a / 255;
      to[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

bool ShownPictureSize(GtkWidget* area, int* width, int* height) {
  // UpdateView leaves this pointer on the area without a reference of its own; the ViewWidget
  // holds the retain. It is there before the first draw has made a surface.
  auto* image = static_cast<CGImageRef>(g_object_get_data(G_OBJECT(area), "picture"));
  if (image == nullptr) return false;
  *width = static_cast<int>(CGImageGetWidth(image));
  *height = static_cast<int>(CGImageGetHeight(image));
  return true;
}

// The box goes first, taking the drawing area with it, because the area's draw handler holds a
// pointer to this object and reads the surface and image freed next.
WindowView::ViewWidget::~ViewWidget() {
  if (box != nullptr) gtk_widget_destroy(box);
  if (surface != nullptr) cairo_surface_destroy(surface);
  if (image != nullptr) CGImageRelease(image);
}

WindowView::WindowView(WindowRef window) : mWindow(window) {
  mWidget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_resizable(Widget(), FALSE);
  gtk_window_set_deletable(Widget(), (window->attributes & kWindowCloseBoxAttribute) != 0);
  gtk_window_move(Widget(), window->bounds.left, window->bounds.top);
  mBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(mWidget), mBox);
  mFixed = gtk_fixed_new();
  gtk_widget_set_size_request(mFixed, Width(window->bounds), Height(window->bounds));
  // Packed from the end, so that a menu bar packed from the start, now or by a later RebuildMenus,
  // stands above the views.
  gtk_box_pack_end(GTK_BOX(mBox), mFixed, TRUE, TRUE, 0);
  RebuildMenus();
  g_signal_connect(mWidget, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(mWidget, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  g_signal_connect(mWidget, "key-press-event", G_CALLBACK(OnKeyPress), this);
  Update();
  // Shows the contents but not the window itself, which waits for Show. View boxes are marked
  // no-show-all, so hidden views stay hidden here.
  gtk_widget_show_all(mBox);
  GiveIconOnceMapped(Widget());
}

// The handlers are cut off first so that none runs on a half-destroyed object. The views and menus
// go before the window, since destroying it would destroy their widgets too and leave them with
// dead pointers.
WindowView::~WindowView() {
  g_signal_handlers_disconnect_by_data(mWidget, this);
  mViews.clear();
  mMenus.reset();
  gtk_widget_destroy(mWidget);
}

// The old bar is dropped before the new one is made. With an empty menu bar none is made, and
// Menus() then returns null.
void WindowView::RebuildMenus() {
  mMenus.reset();
  if (MenuBar().empty()) return;
  mMenus = std::make_unique<MenuBarView>(Widget());
  gtk_box_pack_start(GTK_BOX(mBox), mMenus->Widget(), FALSE, FALSE, 0);
}

void WindowView::Show() {
  gtk_widget_show(mWidget);
  // Comes after gtk_widget_show, because GTK picks a focus widget itself when it shows a window
  // that has none.
  FocusAsModel();
  gtk_window_present(Widget());
}

void WindowView::Hide() {
  gtk_widget_hide(mWidget);
}

void WindowView::Update() {
  gtk_window_set_title(Widget(), mWindow->title.c_str());
  std::vector<OpaqueControlRef*> views;
  CollectViews(mWindow->root.get(), views);
  std::set<OpaqueControlRef*> live;
  for (OpaqueControlRef* view : views) {
    if (!IsShown(view->kind)) continue;
    live.insert(view);
    auto& shown = mViews[view];
    if (!shown) {
      shown = std::make_unique<ViewWidget>();
      // The image view's draw handler keeps the address of *shown. That address stays good as the
      // map grows because the entry is held by a unique_ptr.
      shown->widget = MakeWidget(view, *shown);
      shown->box = FrameBoxNew();
      gtk_container_add(GTK_CONTAINER(shown->box), shown->widget);
      gtk_fixed_put(GTK_FIXED(mFixed), shown->box, view->frame.left, view->frame.top);
      gtk_widget_show_all(shown->box);
      // Shown or hidden as the model says, whatever shows the window.
      gtk_widget_set_no_show_all(shown->box, TRUE);
    }
    gtk_widget_set_visible(shown->box, IsViewShown(view));
    UpdateView(view, *shown);
  }
  // Must come before PlaceViews, which reads the frame of each view left in the map. A dropped
  // view may already be freed, so only its pointer is compared here.
  std::erase_if(mViews, [&](auto& entry) { return live.count(entry.first) == 0; });
  // Follows the updates because a button's natural width depends on the label it has just been
  // given.
  PlaceViews();
  FocusAsModel();
}

GtkWidget* WindowView::WidgetOf(ControlRef view) const {
  auto shown = mViews.find(view);
  return shown == mViews.end() ? nullptr : shown->second->widget;
}

ControlRef WindowView::ViewOf(GtkWidget* widget) const {
  for (auto& [view, shown] : mViews) {
    if (widget != nullptr && (shown->widget == widget || FocusWidgetOf(shown->widget) == widget))
      return view;
  }
  return nullptr;
}

// The keyboard focus where the model has it, and nowhere when it has none.
void WindowView::FocusAsModel() {
  auto shown = mViews.find(mWindow->focus);
  // A null focus, or a focused view that has no widget, is not in the map and so clears the
  // window's focus.
  GtkWidget* widget = shown == mViews.end() ? nullptr : FocusWidgetOf(shown->second->widget);
  if (gtk_window_get_focus(Widget()) != widget) gtk_window_set_focus(Widget(), widget);
}

GtkWidget* WindowView::MakeWidget(OpaqueControlRef* view, ViewWidget& shown) {
  switch (view->kind) {
    case ViewKind::kImageView: {
      GtkWidget* area = gtk_drawing_area_new();
      atk_object_set_role(gtk_widget_get_accessible(area), ATK_ROLE_IMAGE);
      g_signal_connect(area, "draw", G_CALLBACK(OnDrawImage), &shown);
      return area;
    }
    case ViewKind::kStaticText:
      return MakeStaticTextWidget();
    case ViewKind::kProgressBar:
      return MakeProgressWidget();
    case ViewKind::kScrollingText:
      return MakeScrollingTextWidget(view);
    default: {
      GtkWidget* button = gtk_button_new_with_label("");
      MakeCompact(button);
      // The toolbox decides what Return presses; the default look stays with
      // the default button wherever the focus is.
      gtk_widget_set_receives_default(button, FALSE);
      g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), view);
      return button;
    }
  }
}

void WindowView::UpdateView(OpaqueControlRef* view, ViewWidget& shown) {
  GtkWidget* widget = shown.widget;
  gtk_widget_set_sensitive(widget, view->enabled);
  // What a screen reader calls a view that shows no text of its own.
  if (view->kind == ViewKind::kImageView || view->kind == ViewKind::kProgressBar ||
      view->kind == ViewKind::kScrollingText) {
    AtkObject* accessible = gtk_widget_get_accessible(FocusWidgetOf(widget));
    std::string name = AccessibleName(view);
    const gchar* now = atk_object_get_name(accessible);
    if (now == nullptr || name != now) atk_object_set_name(accessible, name.c_str());
  }
  switch (view->kind) {
    case ViewKind::kImageView:
      if (shown.image != view->image) {
        if (shown.surface != nullptr) cairo_surface_destroy(shown.surface);
        if (shown.image != nullptr) CGImageRelease(shown.image);
        shown.image = view->image != nullptr ? CGImageRetain(view->image) : nullptr;
        // Its pixels are taken when it is first drawn, after the window is
        // on screen.
        shown.surface = nullptr;
        g_object_set_data(G_OBJECT(widget), "picture", shown.image);
      }
      shown.scaleToFit = view->scaleToFit;
      gtk_widget_queue_draw(widget);
      break;
    case ViewKind::kStaticText:
      UpdateStaticTextWidget(widget, view);
      break;
    case ViewKind::kProgressBar:
      UpdateProgressWidget(widget, view);
      break;
    case ViewKind::kScrollingText:
      UpdateScrollingTextWidget(widget, view);
      break;
    default:
      if (view->text != gtk_button_get_label(GTK_BUTTON(widget)))
        gtk_button_set_label(GTK_BUTTON(widget), view->text.c_str());
      // Of the default buttons of a window's panes, the one shown is the
      // window's default (which a screen reader is told of).
      gtk_widget_set_can_default(widget, view->isDefault);
      if (view->isDefault && IsViewShown(view)) {
        gtk_widget_grab_default(widget);
      } else if (gtk_widget_has_default(widget)) {
        gtk_window_set_default(Widget(), nullptr);
      }
      if (view->isDefault) {
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), "suggested-action");
      } else {
        gtk_style_context_remove_class(gtk_widget_get_style_context(widget), "suggested-action");
      }
      break;
  }
}

// Every view at its frame, except that a push button whose title needs more
// width than its frame grows to the left, pushing the buttons beside it in
// its row along and keeping the gaps between them: the frames were drawn for
// another system's font.
void WindowView::PlaceViews() {
  std::vector<std::pair<OpaqueControlRef*, Rect>> buttons;
  for (auto& [view, shown] : mViews) {
    if (view->kind == ViewKind::kPushButton) buttons.emplace_back(view, view->frame);
  }
  // Rightmost first, so that every button that could push this one has its final place already.
  std::sort(buttons.begin(), buttons.end(),
            [](auto& a, auto& b) { return a.first->frame.right > b.first->frame.right; });
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Rect& frame = buttons[i].first->frame;
    int natural = 0;
    gtk_widget_get_preferred_width(mViews[buttons[i].first]->widget, nullptr, &natural);
    int right = frame.right;
    for (size_t j = 0; j < i; ++j) {
      const Rect& other = buttons[j].first->frame;
      // Two buttons share a row when their frames overlap vertically, even if their tops differ.
      bool sameRow = other.top < frame.bottom && frame.top < other.bottom;
      // With frames OK 300 to 380 and Cancel 208 to 288, an OK that needs 100 pixels is placed
      // from 280 to 380. Cancel keeps the gap of 12, so its right edge becomes min(288, 280 - 12)
      // = 268, and at its own width of 80 it starts at 188.
      if (sameRow && other.left >= frame.right)
        right = std::min(right, buttons[j].second.left - (other.left - frame.right));
    }
    Rect& placed = buttons[i].second;
    placed.right = static_cast<short>(right);
    placed.left = static_cast<short>(right - std::max(Width(frame), natural));
  }
  for (auto& [view, shown] : mViews) {
    Rect place = view->frame;
    for (auto& [button, rect] : buttons) {
      if (button == view) place = rect;
    }
    gtk_fixed_move(GTK_FIXED(mFixed), shown->box, place.left, place.top);
    FrameBoxSetSize(shown->box, Width(place), Height(place));
  }
}

// TRUE stops GTK from destroying the window by itself.
gboolean WindowView::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  // The toolbox decides; when it disposes the window, WindowRemoved follows.
  InputCloseWindow(static_cast<WindowView*>(self)->mWindow);
  if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
  return TRUE;
}

// A window that is already active sends no input, so focus that merely follows the model is not
// fed back to it. FALSE lets GTK carry on with its own focus handling.
gboolean WindowView::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* view = static_cast<WindowView*>(self);
  if (ActiveNonFloatingWindow() != view->mWindow) {
    InputSelectWindow(view->mWindow);
    if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
  }
  return FALSE;
}

// Every key the toolbox has a name for goes to it, so that GTK moves no
// focus and presses no button of its own accord.
gboolean WindowView::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  KeyPress key;
  // Keys the toolbox has no name for are left to GTK.
  if (!KeyFromGdk(event, &key)) return FALSE;
  // The model may be changed by what the key does; the window may go.
  InputKey(key);
  if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
  return TRUE;
}

void WindowView::OnClicked(GtkButton* button, gpointer data) {
  auto* view = static_cast<OpaqueControlRef*>(data);
  WindowRef window = nullptr;
  // The view is searched for in the live windows before it is used, and a click on one that is no
  // longer there is dropped.
  for (WindowRef each : WindowList()) {
    if (InWindow(each, view)) window = each;
  }
  if (window == nullptr) return;
  InputClickControl(view);
  if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
}

gboolean WindowView::OnDrawImage(GtkWidget* area, cairo_t* cr, gpointer data) {
  auto* shown = static_cast<ViewWidget*>(data);
  // Made on the first draw and kept until the image changes. An image that gives no surface draws
  // nothing and is tried again at the next draw.
  if (shown->surface == nullptr) shown->surface = SurfaceOfImage(shown->image);
  if (shown->surface == nullptr) return FALSE;
  if (shown->scaleToFit) {
    int width = cairo_image_surface_get_width(shown->surface);
    int height = cairo_image_surface_get_height(shown->surface);
    // Each axis is scaled alone, so proportions are not kept: a 64 by 64 image in an area 32 wide
    // and 128 high is scaled by 0.5 and 2.
    cairo_scale(cr, double(gtk_widget_get_allocated_width(area)) / width,
                double(gtk_widget_get_allocated_height(area)) / height);
  }
  // At its own size from the view's corner; the area clips what lies outside.
  cairo_set_source_surface(cr, shown->surface, 0, 0);
  cairo_paint(cr);
  return TRUE;
}
