// The desktop test hooks: a scripted user for the test copy of the front end.
#include "backends/gtk/TestHooks.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/WindowView.h"

namespace {

// How long a step may wait for what it acts on, in ticks.
constexpr int kTickMilliseconds = 50;
// 200 ticks of 50 ms are about ten seconds; the tick after that ends the program.
constexpr int kPatience = 200;

// One line of the script. "click Save As" has the verb "click" and the argument "Save As"; text
// keeps the whole trimmed line for messages.
struct Step {
  int line;
  std::string verb;
  std::string argument;
  std::string text;
};

// Puts text in quotes on a single output line: quotes and backslashes get a backslash, and a line
// break becomes the two characters \n.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

// Plays the script from a timer, at most one new step for each call of RunNext. mNext is the step
// to try and mWaited counts the ticks without progress. A step that does not fit yet leaves mNext
// alone and is tried again on the next tick, so scripts need no delays of their own.
class Hooks {
 public:
  Hooks(GtkBackend& backend, std::vector<Step> steps, std::string out)
      : mBackend(backend), mSteps(std::move(steps)), mOut(std::move(out)) {}

  // The timer stays on even after the last step, so that a program still waiting for input then is
  // noticed and ended.
  static gboolean Tick(gpointer self) {
    static_cast<Hooks*>(self)->RunNext();
    return G_SOURCE_CONTINUE;
  }

 private:
  // Opens, appends and closes for each line, so nothing is left in a buffer when Fail leaves
  // through _exit. Without an output file the line goes to stderr.
  void Write(const std::string& line) {
    if (mOut.empty()) {
      std::string text = line + "\n";
      if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
      return;
    }
    std::ofstream(mOut, std::ios::app) << line << "\n";
  }

  // Ends the process at once with status 3, running no destructors or exit handlers. This also
  // works from deep inside nested modal loops, where returning would only get back to the
  // innermost one.
  [[noreturn]] void Fail(const std::string& why) {
    Write("error: " + why);
    std::string text = "Update: " + why + "\n";
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) _exit(3);
    _exit(3);
  }

  // Every window of ours on screen, the innermost modal dialog first.
  std::vector<GtkWindow*> Toplevels() const {
    // Dialogs come before the toolbox windows, and both lists are already front first, so the
    // first element is the window a user would be working in.
    std::vector<GtkWindow*> all(mBackend.ModalDialogs().begin(), mBackend.ModalDialogs().end());
    for (WindowView* view : mBackend.VisibleWindows()) all.push_back(view->Widget());
    return all;
  }

  GtkWindow* Front() const {
    std::vector<GtkWindow*> all = Toplevels();
    return all.empty() ? nullptr : all.front();
  }

  // GTK gives a widget the width 1 until it is laid out, so a width above 1 means real geometry.
  // Having no window at all counts as not ready, which is why Perform can use the front window
  // without a null test.
  bool Ready() const {
    std::vector<GtkWindow*> all = Toplevels();
    if (all.empty()) return false;
    for (GtkWindow* window : all) {
      GtkWidget* widget = GTK_WIDGET(window);
      if (!gtk_widget_get_mapped(widget) || gtk_widget_get_allocated_width(widget) <= 1)
        return false;
    }
    return true;
  }

  // Three kinds of waiting share one counter: the script has run out, the windows are not ready,
  // or the step does not fit. A completed step sets it back to 0.
  void RunNext() {
    if (mNext >= mSteps.size()) {
      if (++mWaited > kPatience) Fail("the script ran out while the program waits for input");
      return;
    }
    if (!Ready()) {
      if (++mWaited > kPatience) Fail("no window is shown for line " + Line(mSteps[mNext]));
      return;
    }
    // This reference outlives nested loops that move mNext on, because mSteps does not change once
    // the object is built.
    const Step& step = mSteps[mNext];
    std::string misfit;
    // A step may start a modal session: its loop runs the next steps, before
    // this one returns.
    bool done = Perform(step, &misfit);
    if (!done) {
      if (++mWaited > kPatience) Fail("line " + Line(step) + " does not fit: " + misfit);
      return;
    }
    mWaited = 0;
  }

  // Gives the step as messages name it, such as 7 "click OK".
  static std::string Line(const Step& step) {
    return std::to_string(step.line) + " \"" + step.text + "\"";
  }

  // Answers false with a reason in misfit, and mNext unchanged, when the step has to wait.
  // Otherwise it moves mNext on before it acts: the action may run a modal loop in which the timer
  // calls RunNext again, and an old mNext would repeat the same step there.
  bool Perform(const Step& step, std::string* misfit) {
    GtkWindow* front = Front();
    // Both verbs report positions or clipping, which come from the widgets' allocations.
    if (step.verb == "dump" || step.verb == "geometry") LayOutNow();
    if (step.verb == "dump") {
      ++mNext;
      Write("dump");
      for (GtkWindow* window : Toplevels()) Dump(window);
      return true;
    }
    if (step.verb == "screenshot") {
      // Styles are brought up to date as a frame is painted: wait for one.
      GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(front));
      gint64 frame = clock == nullptr ? 0 : gdk_frame_clock_get_frame_counter(clock);
      // The first try notes the next frame's number and asks for a redraw; later tries compare. At
      // counter 41 it waits for 42. The value -1 means that no wait is under way, so it is put
      // back before the picture is taken. Without a frame clock the counter reads 0, the target 1
      // is not reached and the step runs out of patience.
      if (mFrameAwaited < 0) {
        mFrameAwaited = frame + 1;
        gtk_widget_queue_draw(GTK_WIDGET(front));
      }
      if (frame < mFrameAwaited) return Misfit(misfit, "the window is not painted");
      mFrameAwaited = -1;
      ++mNext;
      Screenshot(GTK_WIDGET(front), step.argument);
      return true;
    }
    if (step.verb == "wait") {
      // Until a label or button with that text is on screen: what a long
      // piece of work shows once it is done.
      if (FindText(GTK_WIDGET(front), step.argument) == nullptr)
        return Misfit(misfit, "nothing shows " + Quoted(step.argument));
      ++mNext;
      return true;
    }
    if (step.verb == "icons") {
      // The list belongs to the caller but the pixbufs in it do not, so only the list is freed.
      GList* icons = gtk_window_get_icon_list(front);
      if (icons == nullptr) {
        g_list_free(icons);
        return Misfit(misfit, "the window has no icon");
      }
      ++mNext;
      std::string sizes;
      for (GList* each = icons; each != nullptr; each = each->next) {
        auto* icon = GDK_PIXBUF(each->data);
        sizes += " " + std::to_string(gdk_pixbuf_get_width(icon)) + "x" +
                 std::to_string(gdk_pixbuf_get_height(icon));
      }
      g_list_free(icons);
      // The word "default" is added when the process has icons for windows that set none of their
      // own.
      GList* fallback = gtk_window_get_default_icon_list();
      Write("icons" + sizes + (fallback != nullptr ? " default" : ""));
      g_list_free(fallback);
      return true;
    }
    if (step.verb == "class") {
      ++mNext;
      GdkAtom type = GDK_NONE;
      gint format = 0, length = 0;
      guchar* data = nullptr;
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      bool found = gdk_property_get(
          gtk_widget_get_window(GTK_WIDGET(front)), gdk_atom_intern_static_string("WM_CLASS"),
          gdk_atom_intern_static_string("STRING"), 0, 1024, FALSE, &type, &format, &length, &data);
      G_GNUC_END_IGNORE_DEPRECATIONS
      // Two NUL-terminated strings: the instance's name, then the class.
      std::string value = found && data != nullptr ? std::string(reinterpret_cast<char*>(data),
                                                                 static_cast<size_t>(length))
                                                   : std::string();
      g_free(data);
      // For "demo", NUL, "Demo", NUL the first NUL is at 4: the instance is "demo", and the rest
      // loses its closing NUL to give "Demo". An absent property prints two empty strings.
      size_t nul = value.find('\0');
      std::string instance = value.substr(0, nul);
      std::string klass = nul == std::string::npos ? "" : value.substr(nul + 1);
      if (!klass.empty() && klass.back() == '\0') klass.pop_back();
      Write("class " + Quoted(instance) + " " + Quoted(klass));
      return true;
    }
    if (step.verb == "geometry") {
      ++mNext;
      Write("geometry " + std::to_string(gtk_widget_get_allocated_width(GTK_WIDGET(front))) + "x" +
            std::to_string(gtk_widget_get_allocated_height(GTK_WIDGET(front))));
      WriteGeometry(GTK_WIDGET(front), GTK_WIDGET(front));
      return true;
    }
    if (step.verb == "click" || step.verb == "place") {
      bool place = step.verb == "place";
      // The two verbs search separate sets of buttons, so "click" does not press a place that
      // happens to bear the same text.
      GtkWidget* button = FindOfType(GTK_WIDGET(front), GTK_TYPE_BUTTON, step.argument, place);
      if (button == nullptr)
        return Misfit(misfit, (place ? "no place " : "no button ") + Quoted(step.argument));
      // A disabled button is waited for as well, since the program may enable it within the
      // patience allowed.
      if (!gtk_widget_is_sensitive(button)) return Misfit(misfit, "the button is disabled");
      ++mNext;
      // The handlers run inside this call. If one opens a dialog, the call returns only after
      // later steps have closed it.
      gtk_button_clicked(GTK_BUTTON(button));
      return true;
    }
    if (step.verb == "key") {
      guint key = 0;
      GdkModifierType modifiers{};
      // Takes GTK's notation, such as "<Control>s". A name it cannot read leaves key at 0, which
      // is reported once the patience is used up.
      gtk_accelerator_parse(step.argument.c_str(), &key, &modifiers);
      if (key == 0) return Misfit(misfit, "no such key");
      ++mNext;
      SendKey(front, key, modifiers);
      return true;
    }
    if (step.verb == "type") {
      ++mNext;
      // Each character as the key that types it; the front window may change
      // on the way (a '/' opens the choose dialog's path).
      const gchar* text = step.argument.c_str();
      // Moves by whole UTF-8 characters, not bytes. If a key closes the last window, the rest of
      // the text is dropped.
      for (const gchar* at = text; *at != '\0'; at = g_utf8_next_char(at)) {
        GtkWindow* window = Front();
        if (window == nullptr) break;
        SendKey(window, gdk_unicode_to_keyval(g_utf8_get_char(at)), GdkModifierType(0));
      }
      return true;
    }
    if (step.verb == "paste") {
      GtkWidget* entry = FindOfType(GTK_WIDGET(front), GTK_TYPE_ENTRY);
      if (entry == nullptr) return Misfit(misfit, "no text entry is shown");
      ++mNext;
      // Puts the text in at the cursor with one call, so no key events are sent, unlike "type".
      // The -1 says that the text ends at its NUL.
      gint at = gtk_editable_get_position(GTK_EDITABLE(entry));
      gtk_editable_insert_text(GTK_EDITABLE(entry), step.argument.c_str(), -1, &at);
      return true;
    }
    if (step.verb == "menu" || step.verb == "menu-item") {
      WindowView* view = mBackend.ViewOf(ActiveNonFloatingWindow());
      // With a dialog in front, or another window than the active one, the step waits: a modal
      // dialog would keep a user from the menus too.
      if (view == nullptr || view->Widget() != front || view->Menus() == nullptr)
        return Misfit(misfit, "the front window has no menu bar");
      return step.verb == "menu" ? OpenMenu(view->Menus()->Widget(), step, misfit)
                                 : ActivateMenuItem(view->Menus()->Widget(), step, misfit);
    }
    if (step.verb == "select-row" || step.verb == "activate-row") {
      GtkWidget* list = FindOfType(GTK_WIDGET(front), GTK_TYPE_TREE_VIEW);
      if (list == nullptr) return Misfit(misfit, "no list is shown");
      // The path is ours and is freed below, after the activation, whose handlers may run for a
      // long time.
      GtkTreePath* path = FindRow(GTK_TREE_VIEW(list), step.argument);
      if (path == nullptr) return Misfit(misfit, "no row " + Quoted(step.argument));
      ++mNext;
      if (step.verb == "select-row") {
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), path, nullptr, FALSE);
      } else {
        // The cursor moves first, so a handler that reads the selection finds the row being
        // activated.
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), path, nullptr, FALSE);
        gtk_tree_view_row_activated(GTK_TREE_VIEW(list), path,
                                    gtk_tree_view_get_column(GTK_TREE_VIEW(list), 0));
      }
      gtk_tree_path_free(path);
      return true;
    }
    if (step.verb == "close") {
      ++mNext;
      // Asks the window to close as its close button would; the window's own handler still decides
      // what happens.
      gtk_window_close(front);
      return true;
    }
    // An unknown verb cannot start to fit later, so it fails at once. Fail does not return, which
    // is why no value follows.
    Fail("line " + Line(step) + ": unknown step");
  }

  // Widgets that changed since the last frame get their places now: a step
  // may run between two frames, before the next one lays them out.
  void LayOutNow() {
    // This does the pending resizing at once instead of leaving it to the frame clock.
    for (GtkWindow* window : Toplevels()) gtk_container_check_resize(GTK_CONTAINER(window));
  }

  // Answers false in each case, so that a step can record its reason and give up in a single
  // return statement.
  static bool Misfit(std::string* misfit, const std::string& why) {
    *misfit = why;
    return false;
  }

  // --- What the widgets show ---

  void Dump(GtkWindow* window) {
    const char* title = gtk_window_get_title(window);
    const char* kind = gtk_widget_get_name(GTK_WIDGET(window));
    // GTK answers with the type's name for a widget that was given none, so only the two known
    // names are printed.
    bool named = kind != nullptr && (std::string(kind) == "alert" || std::string(kind) == "choose");
    Write("window " + Quoted(title ? title : "") + (gtk_window_get_modal(window) ? " modal" : "") +
          (named ? std::string(" ") + kind : ""));
    Walk(GTK_WIDGET(window));
  }

  // Gives the shortcut shown beside an item, with a space in front, or an empty string, so the
  // caller can append it without a test. It reads what the label displays, as set by MenuBarView.
  static std::string Accelerator(GtkWidget* item) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (!GTK_IS_ACCEL_LABEL(label)) return "";
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &modifiers);
    if (key == 0) return "";
    gchar* name = gtk_accelerator_name(key, modifiers);
    std::string text = std::string(" ") + name;
    g_free(name);
    return text;
  }

  // An item's text as shown, without its mnemonic's underscore.
  static std::string ItemText(GtkWidget* item) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    return GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
  }

  static std::string Mnemonic(GtkWidget* item) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (!GTK_IS_LABEL(label)) return "";
    // GTK answers GDK_KEY_VoidSymbol for a label without a mnemonic.
    guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
    if (key == GDK_KEY_VoidSymbol) return "";
    // The conversion writes up to six bytes and no NUL; the zeroed eight-byte array supplies the
    // end of the string.
    gchar name[8] = {};
    g_unichar_to_utf8(gdk_keyval_to_unicode(key), name);
    return std::string(" mnemonic ") + name;
  }

  // Lists closed menus as well as open ones. A submenu hangs on its title rather than being its
  // child, so it is fetched by name here; the general walk through containers would miss it. The
  // states are those last copied to the widgets, so a script can use "menu" first to refresh them.
  void DumpMenuBar(GtkWidget* bar) {
    GList* titles = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* each = titles; each != nullptr; each = each->next) {
      auto* title = GTK_MENU_ITEM(each->data);
      GtkWidget* submenu = gtk_menu_item_get_submenu(title);
      bool open = submenu != nullptr && gtk_widget_get_mapped(submenu);
      Write("  menu " + Quoted(ItemText(GTK_WIDGET(title))) + Mnemonic(GTK_WIDGET(title)) +
            (open ? " open" : ""));
      if (submenu == nullptr) continue;
      GList* items = gtk_container_get_children(GTK_CONTAINER(submenu));
      for (GList* item = items; item != nullptr; item = item->next) {
        auto* widget = GTK_WIDGET(item->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
          Write("    separator");
          continue;
        }
        Write("    item " + Quoted(ItemText(widget)) + Accelerator(widget) +
              (gtk_widget_get_sensitive(widget) ? "" : " disabled"));
      }
      g_list_free(items);
    }
    g_list_free(titles);
  }

  // Reads column 0 as the icon's name and column 1 as the text, and goes through the top level of
  // the model only.
  void DumpRows(GtkTreeView* list) {
    GtkTreeModel* model = gtk_tree_view_get_model(list);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(list);
    if (gtk_widget_is_focus(GTK_WIDGET(list))) Write("  list focus");
    GtkTreeIter row;
    for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
      gchar* icon = nullptr;
      gchar* name = nullptr;
      // The strings are copies, freed below for each row; -1 ends the list of columns.
      gtk_tree_model_get(model, &row, 0, &icon, 1, &name, -1);
      Write("  row " + Quoted(name ? name : "") + " " + (icon ? icon : "none") +
            (gtk_tree_selection_iter_is_selected(selection, &row) ? " selected" : ""));
      g_free(icon);
      g_free(name);
    }
  }

  // Prints one line for each widget of interest, depth first, and passes over hidden widgets with
  // all they hold. The order of the tests matters: menu bars, lists, buttons and text views are
  // containers too, and would be taken apart if the last test came first.
  void Walk(GtkWidget* widget) {
    if (!gtk_widget_get_visible(widget)) return;
    if (GTK_IS_MENU_BAR(widget)) return DumpMenuBar(widget);
    if (GTK_IS_TREE_VIEW(widget)) return DumpRows(GTK_TREE_VIEW(widget));
    if (GTK_IS_ENTRY(widget)) {
      Write("  entry " + Quoted(gtk_entry_get_text(GTK_ENTRY(widget))) +
            (gtk_widget_is_focus(widget) ? " focus" : ""));
      return;
    }
    // Must come before the plain button test, which would match as well. A button with "place"
    // data needs "folder" data too, because a string is built from it.
    if (GTK_IS_BUTTON(widget) && g_object_get_data(G_OBJECT(widget), "place") != nullptr) {
      Write("  place " + Quoted(PlaceName(widget)) + " " +
            Quoted(static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "folder"))));
      return;
    }
    if (GTK_IS_BUTTON(widget)) {
      bool active =
          GTK_IS_TOGGLE_BUTTON(widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
      Write("  button " + Quoted(ButtonText(widget)) + (active ? " active" : "") +
            (gtk_widget_has_default(widget) ? " default" : "") +
            (gtk_widget_is_focus(widget) ? " focus" : "") +
            (gtk_widget_get_sensitive(widget) ? "" : " disabled") +
            (Clipped(widget) ? " clipped" : ""));
      return;
    }
    if (GTK_IS_PROGRESS_BAR(widget)) {
      const gchar* text = gtk_progress_bar_get_text(GTK_PROGRESS_BAR(widget));
      Write("  progress " + Quoted(text ? text : "") +
            (gtk_widget_get_sensitive(widget) ? "" : " disabled"));
      return;
    }
    if (GTK_IS_TEXT_VIEW(widget)) {
      GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
      GtkTextIter start, end;
      gtk_text_buffer_get_bounds(buffer, &start, &end);
      // The text is a copy to be freed; FALSE leaves out text that is hidden by a tag.
      gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
      Write("  textview " + Quoted(text ? text : "") +
            (gtk_widget_is_focus(widget) ? " focus" : ""));
      g_free(text);
      return;
    }
    if (GTK_IS_LABEL(widget)) {
      Write("  label " + Quoted(gtk_label_get_text(GTK_LABEL(widget))));
      return;
    }
    if (GTK_IS_IMAGE(widget)) {
      const gchar* icon = nullptr;
      // An image holds an icon's name or a pixbuf, and each accessor fits only its own kind of
      // storage. Images of other kinds print nothing.
      if (gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME)
        gtk_image_get_icon_name(GTK_IMAGE(widget), &icon, nullptr);
      if (icon != nullptr) Write(std::string("  icon ") + icon);
      if (gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_PIXBUF) {
        GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(widget));
        Write(std::string("  icon ") + gtk_widget_get_name(widget) + " " +
              std::to_string(gdk_pixbuf_get_width(pixbuf)) + "x" +
              std::to_string(gdk_pixbuf_get_height(pixbuf)));
      }
      return;
    }
    if (GTK_IS_DRAWING_AREA(widget)) {
      GtkAllocation at;
      gtk_widget_get_allocation(widget, &at);
      int width = 0, height = 0;
      // The size of the area and that of the picture are given apart, since a picture may be
      // scaled to fit.
      std::string picture = ShownPictureSize(widget, &width, &height)
                                ? std::to_string(width) + "x" + std::to_string(height)
                                : "none";
      Write("  image " + std::to_string(at.width) + "x" + std::to_string(at.height) + " picture " +
            picture);
      return;
    }
    if (GTK_IS_CONTAINER(widget)) {
      // Unlike gtk_container_get_children, this also visits the internal children that a composite
      // widget adds for itself.
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer self) { static_cast<Hooks*>(self)->Walk(child); }, this);
    }
  }

  // A button with only an icon has no label and goes by its tooltip. The tooltip is a copy to be
  // freed; the label is GTK's own.
  static std::string ButtonText(GtkWidget* button) {
    const gchar* label = gtk_button_get_label(GTK_BUTTON(button));
    if (label != nullptr) return label;
    gchar* tip = gtk_widget_get_tooltip_text(button);
    std::string text = tip ? tip : "";
    g_free(tip);
    return text;
  }

  static std::string PlaceName(GtkWidget* button) {
    auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "place"));
    return name == nullptr ? "" : name;
  }

  // Whether a scrolled window around the widget hides part of it.
  static bool Clipped(GtkWidget* widget) {
    GtkWidget* scroll = gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
    if (scroll == nullptr) return false;
    int x = 0, y = 0;
    // Without a common window there is no position to compare, and the widget counts as hidden.
    if (!gtk_widget_translate_coordinates(widget, scroll, 0, 0, &x, &y)) return true;
    // Tests all four edges against the nearest scrolled window. A button at x 60 that is 50 wide
    // ends at 110 and is clipped in a window 100 wide.
    return x < 0 || y < 0 ||
           x + gtk_widget_get_allocated_width(widget) > gtk_widget_get_allocated_width(scroll) ||
           y + gtk_widget_get_allocated_height(widget) > gtk_widget_get_allocated_height(scroll);
  }

  // Where each visible button and label of the window lies.
  void WriteGeometry(GtkWidget* top, GtkWidget* widget) {
    if (!gtk_widget_get_visible(widget)) return;
    bool button = GTK_IS_BUTTON(widget), label = GTK_IS_LABEL(widget);
    if (button || label) {
      int x = 0, y = 0;
      gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
      std::string text = button ? ButtonText(widget) : gtk_label_get_text(GTK_LABEL(widget));
      Write(std::string("  ") + (button ? "button " : "label ") + Quoted(text) + " at " +
            std::to_string(x) + "," + std::to_string(y) + " size " +
            std::to_string(gtk_widget_get_allocated_width(widget)) + "x" +
            std::to_string(gtk_widget_get_allocated_height(widget)));
      // Stops here so that the label inside a button is not listed a second time.
      if (button) return;
    }
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* each = children; each != nullptr; each = each->next)
        WriteGeometry(top, GTK_WIDGET(each->data));
      g_list_free(children);
    }
  }

  // --- Finding what a step acts on ---

  struct Search {
    // Compared for buttons only; for other types the first visible one is taken.
    std::string text;
    GType type;
    // Null while searching; once set it also tells the remaining calls to stop.
    GtkWidget* found;
    bool place;
  };

  // Has the form of a GTK callback so that it can pass itself to gtk_container_forall. That walk
  // cannot be broken off, so after a match the remaining calls return at the first test. The first
  // match in depth-first order wins.
  static void SearchIn(GtkWidget* widget, gpointer data) {
    auto* search = static_cast<Search*>(data);
    if (search->found != nullptr || !gtk_widget_get_visible(widget)) return;
    bool place = g_object_get_data(G_OBJECT(widget), "place") != nullptr;
    // The type test accepts derived types, so a toggle button is found as a button. A button must
    // also agree on being a place or not, and then on its text; "place" compares the place's name
    // instead of the label.
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, search->type) &&
        (search->type != GTK_TYPE_BUTTON ||
         (place ? search->place && PlaceName(widget) == search->text
                : !search->place && ButtonText(widget) == search->text))) {
      search->found = widget;
      return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), SearchIn, data);
  }

  static GtkWidget* FindOfType(GtkWidget* top, GType type, const std::string& text = "",
                               bool place = false) {
    if (top == nullptr) return nullptr;
    Search search{text, type, nullptr, place};
    SearchIn(top, &search);
    return search.found;
  }

  // Looks through labels and buttons alike, and matches the whole text, not a part of it.
  static GtkWidget* FindText(GtkWidget* widget, const std::string& text) {
    if (widget == nullptr || !gtk_widget_get_visible(widget)) return nullptr;
    if (GTK_IS_LABEL(widget) && text == gtk_label_get_text(GTK_LABEL(widget))) return widget;
    if (GTK_IS_BUTTON(widget) && ButtonText(widget) == text) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* each = children; each != nullptr && found == nullptr; each = each->next)
      found = FindText(GTK_WIDGET(each->data), text);
    g_list_free(children);
    return found;
  }

  // Gives the first row whose column 1 equals the name, as a path the caller must free, or null.
  static GtkTreePath* FindRow(GtkTreeView* list, const std::string& name) {
    GtkTreeModel* model = gtk_tree_view_get_model(list);
    GtkTreeIter row;
    for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
      gchar* shown = nullptr;
      gtk_tree_model_get(model, &row, 1, &shown, -1);
      bool match = shown != nullptr && name == shown;
      g_free(shown);
      if (match) return gtk_tree_model_get_path(model, &row);
    }
    return nullptr;
  }

  // Compares the text as shown, so "File" finds a title written "_File".
  static GtkWidget* MenuTitle(GtkWidget* bar, const std::string& title) {
    GtkWidget* found = nullptr;
    GList* titles = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* each = titles; each != nullptr && found == nullptr; each = each->next) {
      if (title == ItemText(GTK_WIDGET(each->data))) found = GTK_WIDGET(each->data);
    }
    g_list_free(titles);
    return found;
  }

  bool OpenMenu(GtkWidget* bar, const Step& step, std::string* misfit) {
    GtkWidget* title = MenuTitle(bar, step.argument);
    if (title == nullptr) return Misfit(misfit, "no menu " + Quoted(step.argument));
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
    ++mNext;
    // As if the title were clicked: the menu is shown, which brings its
    // items' status up to date, then closed again.
    GdkWindow* window = gtk_widget_get_window(title);
    GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
    // The event owns a reference to its window and gdk_event_free drops it, so one is taken here.
    click->button.window = GDK_WINDOW(g_object_ref(window));
    click->button.send_event = TRUE;
    click->button.time = GDK_CURRENT_TIME;
    click->button.button = 1;
    // GTK takes the pointer to grab for the menu from the event's device.
    gdk_event_set_device(
        click, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    gtk_menu_popup_at_widget(GTK_MENU(menu), title, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST,
                             click);
    gdk_event_free(click);
    // Visibility is read before the menu is closed again; afterwards it would say nothing about
    // the opening.
    Write(std::string("menu ") + Quoted(step.argument) +
          (gtk_widget_get_visible(menu) ? " shown" : " not shown"));
    gtk_menu_popdown(GTK_MENU(menu));
    return true;
  }

  // Looks through the menus in order and takes the first item with that text, so of two items with
  // the same text the later one is out of reach.
  bool ActivateMenuItem(GtkWidget* bar, const Step& step, std::string* misfit) {
    GtkWidget* found = nullptr;
    GList* titles = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* each = titles; each != nullptr && found == nullptr; each = each->next) {
      GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(each->data));
      if (submenu == nullptr) continue;
      GList* items = gtk_container_get_children(GTK_CONTAINER(submenu));
      for (GList* item = items; item != nullptr && found == nullptr; item = item->next) {
        auto* widget = GTK_WIDGET(item->data);
        if (!GTK_IS_SEPARATOR_MENU_ITEM(widget) && step.argument == ItemText(widget))
          found = widget;
      }
      g_list_free(items);
    }
    g_list_free(titles);
    if (found == nullptr) return Misfit(misfit, "no menu item " + Quoted(step.argument));
    // This is the state last copied to the widget, as the menu is not opened here.
    if (!gtk_widget_get_sensitive(found)) return Misfit(misfit, "the menu item is disabled");
    ++mNext;
    // Emits "activate", the signal by which MenuBarView hands the choice to the toolbox.
    gtk_menu_item_activate(GTK_MENU_ITEM(found));
    return true;
  }

  // --- Acting ---

  static void SendKey(GtkWindow* window, guint key, GdkModifierType modifiers) {
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
    GdkDisplay* display = gdk_window_get_display(target);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // A character the keyboard cannot type has no entry: count stays 0, the key code is sent as 0
    // and the key value alone tells what was pressed.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key, &keys, &count);
    // Sends a press and then a release, as a real key does, since some widgets act only on the
    // release.
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(target));
      event->key.send_event = TRUE;
      event->key.time = GDK_CURRENT_TIME;
      event->key.state = modifiers;
      event->key.keyval = key;
      event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
      event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
      gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
      // Delivers the event before returning, without the queue, so keys sent in a row keep their
      // order.
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    g_free(keys);
  }

  void Screenshot(GtkWidget* window, const std::string& path) {
    // What changed while the program worked (a progress bar) is laid out
    // before it is drawn.
    LayOutNow();
    int width = gtk_widget_get_allocated_width(window);
    int height = gtk_widget_get_allocated_height(window);
    // The window draws itself into memory, so other windows lying over it do not show in the
    // picture.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    // The status also reports a surface that could not be created, so the steps before need no
    // test.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) Fail("cannot write the screenshot " + path);
    Write("screenshot " + Quoted(path) + " " + std::to_string(width) + "x" +
          std::to_string(height));
  }

  GtkBackend& mBackend;
  std::vector<Step> mSteps;
  std::string mOut;
  size_t mNext = 0;
  int mWaited = 0;
  gint64 mFrameAwaited = -1;
};

// Skips blank lines and lines starting with '#', but counts them, so messages give the line as an
// editor shows it. A file that cannot be opened gives no steps.
std::vector<Step> ReadSteps(const std::string& path) {
  std::vector<Step> steps;
  std::ifstream file(path);
  std::string text;
  for (int line = 1; std::getline(file, text); ++line) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos || text[begin] == '#') continue;
    // Also strips the carriage return of a file with Windows line ends, which would otherwise be
    // part of the argument.
    size_t end = text.find_last_not_of(" \t\r");
    std::string trimmed = text.substr(begin, end - begin + 1);
    // Only the first space separates: "click Save As" keeps "Save As" whole, and a verb alone has
    // an empty argument.
    size_t space = trimmed.find(' ');
    Step step{line, trimmed.substr(0, space), "", trimmed};
    if (space != std::string::npos) step.argument = trimmed.substr(space + 1);
    steps.push_back(step);
  }
  return steps;
}

}  // namespace

// Does nothing unless the environment names a script. The hooks object is not deleted: the timer
// uses it as long as the process runs, and the backend must last as long.
void StartTestHooks(GtkBackend& backend) {
  const char* script = std::getenv("TOOLBOX_GTK_TEST_SCRIPT");
  if (script == nullptr || *script == '\0') return;
  const char* out = std::getenv("TOOLBOX_GTK_TEST_OUT");
  auto* hooks = new Hooks(backend, ReadSteps(script), out ? out : "");
  // Without the theme's transitions a screenshot shows the state it follows.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  // The source is made by hand so that its recursion and priority are set before it can first
  // fire.
  GSource* timer = g_timeout_source_new(kTickMilliseconds);
  // The steps go on inside the modal sessions a step starts.
  g_source_set_can_recurse(timer, TRUE);
  // Input, layout and drawing that are due go first, so a step meets windows that have caught up
  // with the one before.
  g_source_set_priority(timer, G_PRIORITY_LOW);
  g_source_set_callback(timer, Hooks::Tick, hooks, nullptr);
  // Null stands for the default context, the one that RunModal's main loop iterations serve too.
  // The context keeps its own reference, so ours can go.
  g_source_attach(timer, nullptr);
  g_source_unref(timer);
}
