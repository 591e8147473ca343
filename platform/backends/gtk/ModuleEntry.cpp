// What Contents/PlugIns/libgtkbackend.so exports: the backend, made once a
// display has been opened.
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "backends/ModuleInterface.h"
#include "backends/gtk/GtkBackend.h"
#ifdef TOOLBOX_GTK_TEST_HOOKS
#include "backends/gtk/TestHooks.h"
#endif

namespace {

std::string ExecutablePath() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// The window class, so that a desktop matches the windows to the bundle's
// desktop entry.
void NameTheProgram() {
  std::string executable = ExecutablePath();
  if (g_get_prgname() != nullptr) return;
  gchar* base = g_path_get_basename(executable.empty() ? "Update" : executable.c_str());
  g_set_prgname(base);
  g_free(base);
}

// The windows' icon: the bundle's own.
void SetIcon() {
  std::string executable = ExecutablePath();
  size_t macos = executable.rfind("/MacOS/");
  if (macos == std::string::npos) return;
  std::string icon = executable.substr(0, macos) + "/Resources/AppIcon.png";
  if (g_file_test(icon.c_str(), G_FILE_TEST_EXISTS))
    gtk_window_set_default_icon_from_file(icon.c_str(), nullptr);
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
