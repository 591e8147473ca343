// What Contents/PlugIns/libgtkbackend.so exports: the backend, made once a
// display has been opened.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "backends/ModuleInterface.h"
#include "backends/gtk/GtkBackend.h"
#include "toolbox/ApplicationInfo.h"
#ifdef TOOLBOX_GTK_TEST_HOOKS
#include "backends/gtk/hooks/TestHooks.h"
#endif

namespace {

// The window class (WM_CLASS), by which a desktop matches the windows to the
// application's desktop entry: the bundle's identifier, as both the
// instance and the class. Set before GTK starts, which takes the instance
// name from the program's name.
void NameTheProgram() {
  if (g_get_prgname() == nullptr) {
    std::string identifier = ApplicationIdentifier();
    if (!identifier.empty()) g_set_prgname(identifier.c_str());
  }
}

// GTK's own texts (its message catalogs) in the language the toolbox took
// for the program's, by the toolbox's rule: LANGUAGE names it, and a C
// locale for messages, which would make the catalogs ignore LANGUAGE, gives
// way to C.UTF-8 when the language is not English. The locale is set here,
// as GTK would set it, before GTK starts a thread that reads it.
void SpeakTheProgramsLanguage() {
  std::string code = ApplicationLanguage();
  setenv("LANGUAGE", code.c_str(), 1);
  setlocale(LC_ALL, "");
  const char* messages = setlocale(LC_MESSAGES, nullptr);
  if (code != "en" && messages != nullptr &&
      (std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0))
    setlocale(LC_MESSAGES, "C.UTF-8");
  gtk_disable_setlocale();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Backend* ToolboxCreateBackend(std::string* why) {
  NameTheProgram();
  SpeakTheProgramsLanguage();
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
  if (const char* name = g_get_prgname()) gdk_set_program_class(name);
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
