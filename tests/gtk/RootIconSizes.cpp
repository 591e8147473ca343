// What a window manager says of its icon sizes, said on a test's X server.
// Xlib stays in this file: its macros would clash with the test framework's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace gtk_test {

bool SetRootIconSizes(const std::string& display, int smallest, int largest, int step) {
  Display* server = XOpenDisplay(display.c_str());
  if (server == nullptr) return false;
  XIconSize* sizes = XAllocIconSize();
  if (sizes == nullptr) {
    XCloseDisplay(server);
    return false;
  }
  sizes->min_width = sizes->min_height = smallest;
  sizes->max_width = sizes->max_height = largest;
  sizes->width_inc = sizes->height_inc = step;
  XSetIconSizes(server, DefaultRootWindow(server), sizes, 1);
  XFree(sizes);
  // The property stays on the root window once this client has gone.
  XSync(server, False);
  XCloseDisplay(server);
  return true;
}

}  // namespace gtk_test
