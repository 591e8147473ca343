// The application's icon: decoded once, scaled to what is asked of it.
#include "backends/gtk/AppIcon.h"

#include <algorithm>
#include <set>
#include <vector>

#include "toolbox/ApplicationInfo.h"

namespace {

// The sizes panels and window switchers take when the window manager names
// none.
constexpr int kCommonSizes[] = {16, 24, 32, 48, 64};
// A larger icon is rarely asked for and costs the X server its bytes.
constexpr int kLargestSize = 128;

// The bundle's icon at its own size, decoded at the first call; null when
// there is none or it cannot be read.
GdkPixbuf* SourceIcon() {
  static GdkPixbuf* source = [] {
    std::string path = ApplicationIconPath();
    if (path.empty()) return static_cast<GdkPixbuf*>(nullptr);
    gchar* bytes = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr))
      return static_cast<GdkPixbuf*>(nullptr);
    // The loader named, so that no type guessing reads the MIME database.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* decoded = nullptr;
    if (loader != nullptr) {
      bool written =
          gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes), length, nullptr);
      if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
        decoded = gdk_pixbuf_loader_get_pixbuf(loader);
        if (decoded != nullptr) g_object_ref(decoded);
      }
      g_object_unref(loader);
    }
    g_free(bytes);
    return decoded;
  }();
  return source;
}

// The sizes the window manager lists in WM_ICON_SIZE on the root window
// (each entry: smallest and largest width and height, then the steps
// between), or empty when it lists none.
std::vector<int> SizesAskedFor(GtkWindow* window) {
  std::vector<int> sizes;
  GdkScreen* screen = gtk_window_get_screen(window);
  GdkWindow* root = screen == nullptr ? nullptr : gdk_screen_get_root_window(screen);
  if (root == nullptr) return sizes;
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  bool found = gdk_property_get(root, gdk_atom_intern_static_string("WM_ICON_SIZE"),
                                gdk_atom_intern_static_string("WM_ICON_SIZE"), 0, 60, FALSE, &type,
                                &format, &length, &data);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (found && format == 32 && data != nullptr) {
    // Format 32 comes as longs, whatever their width.
    const auto* values = reinterpret_cast<const long*>(data);
    size_t count = static_cast<size_t>(length) / sizeof(long);
    for (size_t at = 0; at + 6 <= count; at += 6) {
      long smallest = std::min(values[at], values[at + 1]);
      long largest = std::min(values[at + 2], values[at + 3]);
      for (long size : {smallest, largest}) {
        if (size > 0 && size <= kLargestSize) sizes.push_back(static_cast<int>(size));
      }
    }
  }
  g_free(data);
  return sizes;
}

void GiveIcon(GtkWindow* window) {
  std::vector<int> sizes = SizesAskedFor(window);
  if (sizes.empty()) sizes.assign(std::begin(kCommonSizes), std::end(kCommonSizes));
  std::set<int> distinct(sizes.begin(), sizes.end());
  GList* icons = nullptr;
  for (int size : distinct) {
    if (GdkPixbuf* icon = AppIconAtSize(size)) icons = g_list_append(icons, icon);
  }
  if (icons != nullptr) gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

gboolean GiveIconWhenIdle(gpointer window) {
  // A window destroyed meanwhile is no longer realized; a hidden one still is.
  if (gtk_widget_get_realized(GTK_WIDGET(window))) GiveIcon(GTK_WINDOW(window));
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

// Once the window is on screen, and after its first frame is drawn.
gboolean OnFirstMap(GtkWidget* widget, GdkEvent*, gpointer) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnFirstMap), nullptr);
  g_idle_add_full(G_PRIORITY_LOW, GiveIconWhenIdle, g_object_ref(widget), nullptr);
  return FALSE;
}

}  // namespace

GdkPixbuf* AppIconAtSize(int size) {
  GdkPixbuf* source = SourceIcon();
  if (source == nullptr || size <= 0) return nullptr;
  if (gdk_pixbuf_get_width(source) == size && gdk_pixbuf_get_height(source) == size)
    return GDK_PIXBUF(g_object_ref(source));
  return gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR);
}

void GiveIconOnceMapped(GtkWindow* window) {
  g_signal_connect(window, "map-event", G_CALLBACK(OnFirstMap), nullptr);
}
