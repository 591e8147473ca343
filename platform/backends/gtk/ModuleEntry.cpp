// What Contents/PlugIns/libgtkbackend.so exports: the backend, made once a
// display has been opened.
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "backends/ModuleInterface.h"
#include "backends/gtk/GtkBackend.h"
#ifdef TOOLBOX_GTK_TEST_HOOKS
#include "backends/gtk/TestHooks.h"
#endif

namespace {

// The window class, so that a desktop matches the windows to the bundle's
// desktop entry: the bundle's executable's name.
void NameTheProgram() {
  if (g_get_prgname() != nullptr) return;
  CFTypeRef name =
      CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), CFSTR("CFBundleExecutable"));
  const std::string* text = host::StringGetUTF8(static_cast<CFStringRef>(name));
  if (text != nullptr && !text->empty()) g_set_prgname(text->c_str());
}

// The windows' icon: the bundle's own.
void SetIcon() {
  CFURLRef url =
      CFBundleCopyResourceURL(CFBundleGetMainBundle(), CFSTR("AppIcon.png"), nullptr, nullptr);
  if (url == nullptr) return;
  if (const char* icon = host::URLGetPOSIXPath(url))
    gtk_window_set_default_icon_from_file(icon, nullptr);
  CFRelease(url);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Backend* ToolboxCreateBackend(std::string* why) {
  NameTheProgram();
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    *why = "the gtk backend cannot open a display";
    if (display != nullptr && *display != '\0')
      *why += std::string(" (DISPLAY=") + display + ")";
    else if (wayland != nullptr && *wayland != '\0')
      *why += std::string(" (WAYLAND_DISPLAY=") + wayland + ")";
    else
      *why += " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    *why += "; start it on a desktop, or set TOOLBOX_BACKEND=terminal";
    return nullptr;
  }
  SetIcon();
  try {
    auto* backend = new GtkBackend;
#ifdef TOOLBOX_GTK_TEST_HOOKS
    StartTestHooks(*backend);
#endif
    return backend;
  } catch (const std::bad_alloc&) {
    *why = "the gtk backend is out of memory; close other programs and start it again";
    return nullptr;
  }
}
