// What the desktop's widgets show, as the test hooks (TestHooks.h) write it
// down: a window's whole dump, where its buttons and labels lie, and the
// `look` line of the scripted user's language, which reads the same as the
// headless front end's.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

class GtkBackend;

namespace hooks {

using Lines = std::vector<std::string>;

// "window \"title\" [modal] [alert|choose]", then a line for each thing
// the window shows: menus and items, labels, buttons, rows, entries, images.
// A static text's line is "label \"text\"" and what it is drawn with: the
// mark before it ("▸"), "bold", "icon NAME", and the theme's colour it is in
// ("error_color", "warning_color").
void Dump(GtkWindow* window, Lines& out);
// "geometry WxH", then each visible button and label with its place and size.
void Geometry(GtkWindow* window, Lines& out);
// The window's icons by size, and whether a default one is set for all.
std::string Icons(GtkWindow* window);
// "class \"instance\" \"class\"": the window's WM_CLASS.
std::string ClassOf(GtkWindow* window);
// What is in front and where its focus is: "look window \"…\" focus \"…\"",
// "look alert \"…\" focus \"…\"", "look choose folder \"…\" cursor \"…\"
// focus list", or "look menu \"…\"" while a menu is dropped down.
std::string Look(GtkBackend& backend, GtkWindow* front);
// The folder a choose dialog shows, as its path bar has it.
std::string ChooseFolder(GtkWindow* dialog);
// The items of the front window's menus, as the headless `menus` step
// writes them: "menu ID item N \"text\" 'cmd' enabled".
void Menus(GtkBackend& backend, GtkWindow* front, Lines& out);
// The window drawn into a PNG; false when it cannot be written.
bool Screenshot(GtkWindow* window, const std::string& path, int* width, int* height);

}  // namespace hooks
