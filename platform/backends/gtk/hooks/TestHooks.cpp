// The desktop test hooks: the headless front end's scripted user, on the
// desktop's widgets.
#include "backends/gtk/hooks/TestHooks.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "Faults.h"
#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/GtkKeys.h"
#include "backends/gtk/WindowView.h"
#include "backends/gtk/hooks/Shown.h"
#include "backends/gtk/hooks/Widgets.h"
#include "backends/headless/Script.h"
#include "backends/headless/Transcript.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"

namespace {

using namespace hooks;

constexpr int kTickMilliseconds = 10;
// How many ticks the windows may take to come on screen, or a frame to be
// painted, before the run is given up rather than left hanging.
constexpr int kPatience = 1000;

const std::vector<std::string> kOwnVerbs = {
    "dump",       "geometry",     "icons", "class",      "click", "place", "paste",
    "select-row", "activate-row", "menu",  "screenshot", "hold",  "await"};

class ScriptedUser : public GtkBackendObserver {
 public:
  ScriptedUser(GtkBackend& backend, std::vector<ScriptStep> steps,
               std::function<void(const std::string&)> sink)
      : mBackend(backend), mSteps(std::move(steps)), mWrite(std::move(sink)) {
    FaultSetListener([this](const char* name, OSStatus status) {
      mWrite("fault " + std::string(name) + " " + std::to_string(status));
    });
  }

  static gboolean Tick(gpointer self) {
    static_cast<ScriptedUser*>(self)->TakeNext(false);
    return G_SOURCE_CONTINUE;
  }

  // The program lets the user act while it works: a busy step is taken.
  void AtWork() override { TakeNext(true); }

  [[noreturn]] void Fail(const std::string& why) {
    mWrite("error: " + why);
    std::string text = std::string(program_invocation_short_name) + ": " + why + "\n";
    if (write(STDERR_FILENO, text.data(), text.size()) < 0) _exit(3);
    _exit(3);
  }

 private:
  // Every window of ours on screen, the innermost modal dialog first.
  std::vector<GtkWindow*> Toplevels() const {
    std::vector<GtkWindow*> all(mBackend.ModalDialogs().begin(), mBackend.ModalDialogs().end());
    for (WindowView* view : mBackend.VisibleWindows()) all.push_back(view->Widget());
    return all;
  }

  GtkWindow* Front() const {
    std::vector<GtkWindow*> all = Toplevels();
    return all.empty() ? nullptr : all.front();
  }

  // What the user sees: every window mapped and laid out.
  bool OnScreen() const {
    std::vector<GtkWindow*> all = Toplevels();
    if (all.empty()) return false;
    for (GtkWindow* window : all) {
      GtkWidget* widget = GTK_WIDGET(window);
      if (!gtk_widget_get_mapped(widget) || gtk_widget_get_allocated_width(widget) <= 1)
        return false;
    }
    return true;
  }

  void ApplyFaults() {
    while (mNext < mSteps.size() && mSteps[mNext].kind == ScriptStep::kFail) {
      const ScriptStep& step = mSteps[mNext++];
      FaultInject(step.argument, static_cast<OSStatus>(step.number), static_cast<int>(step.count),
                  static_cast<int>(step.skip));
    }
  }

  // A step that the program's state has not come to yet counts the ticks
  // it waits: a window being mapped, a frame being painted.
  void Wait(const std::string& what) {
    if (++mWaited > kPatience) Fail(what);
  }

  // From the timer the program waits for input; from AtWork it is at work.
  void TakeNext(bool atWork) {
    if (mHeld || (!atWork && mBackend.Polling())) return;
    ApplyFaults();
    if (!OnScreen()) {
      if (!atWork) Wait("no window came on screen");
      return;
    }
    if (mNext >= mSteps.size()) {
      if (atWork) return;
      Fail(
          "the script ran out while the program waits for input; add the steps that answer "
          "what it shows last");
    }
    const ScriptStep& step = mSteps[mNext];
    if (step.busy != atWork) {
      if (atWork) return;
      Fail(Misfit(step, "the program is not at work: it waits for input"));
    }
    // The step may start a modal session, whose loop takes the next steps
    // before this one returns: it counts as taken first.
    ++mNext;
    if (!Take(step)) {
      --mNext;
      Wait(Misfit(step, "what it waits for did not come"));
      return;
    }
    mWaited = 0;
  }

  [[noreturn]] void Refuse(const ScriptStep& step, const std::string& what) {
    Fail(Misfit(step, what));
  }

  std::string Shown(GtkWindow* front) const {
    const char* kind = gtk_widget_get_name(GTK_WIDGET(front));
    std::string name = kind == nullptr ? "" : kind;
    return name == "alert"    ? "an alert is shown"
           : name == "choose" ? "the choose dialog is shown"
                              : "";
  }

  // False while what the step needs has not come about yet.
  bool Take(const ScriptStep& step) {
    GtkWindow* front = Front();
    std::string modal = Shown(front);
    switch (step.kind) {
      case ScriptStep::kPress:
        if (!modal.empty()) Refuse(step, modal);
        Press(step);
        return true;
      case ScriptStep::kCommand:
        if (!modal.empty()) Refuse(step, modal);
        Command(step);
        return true;
      case ScriptStep::kMenus: {
        if (!modal.empty()) Refuse(step, modal);
        Lines lines;
        hooks::Menus(mBackend, front, lines);
        for (const std::string& line : lines) mWrite(line);
        return true;
      }
      case ScriptStep::kClose:
        if (!gtk_window_get_deletable(front)) Refuse(step, "the window has no close box");
        Close(front);
        return true;
      case ScriptStep::kAlert:
        if (modal != "an alert is shown") Refuse(step, "no alert is shown");
        Answer(step, front);
        return true;
      case ScriptStep::kChoose:
        if (modal != "the choose dialog is shown") Refuse(step, "no choose dialog is shown");
        Choose(step, front);
        return true;
      case ScriptStep::kCancel:
        if (modal != "the choose dialog is shown") Refuse(step, "no choose dialog is shown");
        gtk_button_clicked(GTK_BUTTON(FindNamed(GTK_WIDGET(front), "cancel")));
        return true;
      case ScriptStep::kKey:
      case ScriptStep::kType:
        Keys(step);
        return true;
      case ScriptStep::kLook:
        LayOutNow();
        mWrite(hooks::Look(mBackend, front));
        return true;
      case ScriptStep::kFail:
        return true;
      case ScriptStep::kOpenerReal:
        Refuse(step, "the desktop opens documents for real: the step is the headless front end's");
      case ScriptStep::kOwn:
        return TakeOwn(step, front);
    }
    return true;
  }

  void Press(const ScriptStep& step) {
    WindowRef window = ActiveNonFloatingWindow();
    WindowView* view = mBackend.ViewOf(window);
    if (view == nullptr) Refuse(step, "no window is open");
    ControlRef control = FindShownView(window->root.get(), step.code);
    if (control == nullptr) {
      ControlID id{step.code, 0};
      bool hidden = HIViewFindByID(window->root.get(), id, &control) == noErr;
      Refuse(step, hidden ? "the control is not shown" : "the front window has no such control");
    }
    GtkWidget* widget = view->WidgetOf(control);
    if (widget == nullptr || !gtk_widget_is_sensitive(widget))
      Refuse(step, "the control is disabled");
    if (!GTK_IS_BUTTON(widget)) Refuse(step, "the control is not a button");
    gtk_button_clicked(GTK_BUTTON(widget));
  }

  // The menu item that carries the command, chosen from the front window's
  // bar once its status is brought up to date, as showing its menu does.
  void Command(const ScriptStep& step) {
    WindowView* view = mBackend.ViewOf(ActiveNonFloatingWindow());
    if (view == nullptr || view->Menus() == nullptr) Refuse(step, "no menu bar is shown");
    for (auto& binding : view->Menus()->Bindings()) {
      if (binding->item == 0 || binding->menu->items[binding->item - 1].command != step.code)
        continue;
      InputUpdateMenuStatus(binding->menu);
      view->Menus()->UpdateMenu(binding->menu);
      if (!gtk_widget_get_sensitive(binding->widget)) Refuse(step, "the command is disabled");
      gtk_menu_item_activate(GTK_MENU_ITEM(binding->widget));
      return;
    }
    Refuse(step, "no menu item carries the command");
  }

  // The close box, as the window manager sends it.
  static void Close(GtkWindow* window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  void Answer(const ScriptStep& step, GtkWindow* alert) {
    GtkWidget* found = nullptr;
    std::function<void(GtkWidget*)> search = [&](GtkWidget* widget) {
      if (GTK_IS_BUTTON(widget) &&
          GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "alert-item")) == step.number)
        found = widget;
      if (found == nullptr && GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* each = children; each != nullptr; each = each->next)
          search(GTK_WIDGET(each->data));
        g_list_free(children);
      }
    };
    search(GTK_WIDGET(alert));
    if (found == nullptr) Refuse(step, "the alert has no button " + std::to_string(step.number));
    gtk_button_clicked(GTK_BUTTON(found));
  }

  // The route a user takes to the item: from the root, each folder on the
  // way opened from the list, ".." by the enclosing folder's button; then
  // the item selected and Choose.
  void Choose(const ScriptStep& step, GtkWindow* dialog) {
    GtkWidget* top = GTK_WIDGET(dialog);
    const std::string& path = step.argument;
    std::vector<std::string> route;
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
      if (!part.empty() && part != ".") route.push_back(part);
    }
    if (path.empty() || path[0] != '/' || route.empty() || route.back() == "..")
      Refuse(step, "a choice is an absolute path to an item");
    GList* bar = gtk_container_get_children(GTK_CONTAINER(FindNamed(top, "path-bar")));
    if (bar != nullptr) gtk_button_clicked(GTK_BUTTON(bar->data));
    g_list_free(bar);
    if (ChooseFolder(dialog) != "/") Refuse(step, "the dialog cannot go to \"/\"");
    auto* list = GTK_TREE_VIEW(FindNamed(top, "list"));
    for (size_t i = 0; i + 1 < route.size(); ++i) {
      std::string before = ChooseFolder(dialog);
      if (route[i] == "..") {
        gtk_button_clicked(GTK_BUTTON(FindNamed(top, "up")));
        continue;
      }
      GtkTreePath* row = FindRow(list, route[i]);
      if (row != nullptr && RowIcon(list, row) == "folder")
        gtk_tree_view_row_activated(list, row, gtk_tree_view_get_column(list, 0));
      if (row != nullptr) gtk_tree_path_free(row);
      if (ChooseFolder(dialog) == before)
        Refuse(step, "the dialog cannot open " + Quoted(route[i]) + " in " + Quoted(before));
    }
    GtkTreePath* row = FindRow(list, route.back());
    GtkWidget* choose = FindNamed(top, "choose");
    if (row != nullptr) {
      gtk_tree_view_set_cursor(list, row, nullptr, FALSE);
      gtk_tree_path_free(row);
    }
    if (row == nullptr || !gtk_widget_is_sensitive(choose))
      Refuse(step, "the dialog does not offer " + Quoted(route.back()) + " in " +
                       Quoted(ChooseFolder(dialog)));
    gtk_button_clicked(GTK_BUTTON(choose));
  }

  static std::string RowIcon(GtkTreeView* list, GtkTreePath* path) {
    GtkTreeModel* model = gtk_tree_view_get_model(list);
    GtkTreeIter row;
    gchar* icon = nullptr;
    if (gtk_tree_model_get_iter(model, &row, path)) gtk_tree_model_get(model, &row, 0, &icon, -1);
    std::string name = icon == nullptr ? "" : icon;
    g_free(icon);
    return name;
  }

  // Each key as the keyboard sends it; the front window may change on the
  // way (a '/' opens the choose dialog's typed path, Return a dialog).
  void Keys(const ScriptStep& step) {
    std::vector<KeyPress> keys;
    if (step.kind == ScriptStep::kKey) {
      keys.push_back(step.key);
    } else {
      const gchar* text = step.argument.c_str();
      for (const gchar* at = text; *at != '\0'; at = g_utf8_next_char(at))
        keys.push_back(CharacterKey(g_utf8_get_char(at)));
    }
    for (const KeyPress& key : keys) {
      guint value = 0;
      GdkModifierType modifiers{};
      if (!GdkFromKey(key, &value, &modifiers)) Refuse(step, "the keyboard has no such key");
      GtkWindow* window = Front();
      if (window == nullptr) return;
      SendKey(window, value, modifiers);
    }
  }

  // Widgets that changed since the last frame get their places now: a step
  // may run between two frames, before the next one lays them out.
  void LayOutNow() {
    for (GtkWindow* window : Toplevels()) gtk_container_check_resize(GTK_CONTAINER(window));
  }

  // Whether a frame has been painted since the step first asked; styles are
  // brought up to date as one is.
  bool Painted(GtkWindow* front) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(front));
    gint64 frame = clock == nullptr ? 0 : gdk_frame_clock_get_frame_counter(clock);
    if (mFrameAwaited < 0) {
      mFrameAwaited = frame + 1;
      gtk_widget_queue_draw(GTK_WIDGET(front));
    }
    if (frame < mFrameAwaited) return false;
    mFrameAwaited = -1;
    return true;
  }

  bool TakeOwn(const ScriptStep& step, GtkWindow* front) {
    GtkWidget* top = GTK_WIDGET(front);
    const std::string& verb = step.verb;
    const std::string& argument = step.argument;
    if (verb == "dump" || verb == "geometry") {
      LayOutNow();
      Lines lines;
      if (verb == "geometry") {
        Geometry(front, lines);
      } else {
        lines.push_back("dump");
        for (GtkWindow* window : Toplevels()) Dump(window, lines);
      }
      for (const std::string& line : lines) mWrite(line);
    } else if (verb == "icons") {
      // The icons are given once the window is mapped: until then it has none.
      std::string line = Icons(front);
      if (line == "icons" || line == "icons default") return false;
      mWrite(line);
    } else if (verb == "class") {
      mWrite(ClassOf(front));
    } else if (verb == "click" || verb == "place") {
      bool place = verb == "place";
      GtkWidget* button = FindOfType(top, GTK_TYPE_BUTTON, argument, place);
      if (button == nullptr) Refuse(step, (place ? "no place " : "no button ") + Quoted(argument));
      if (!gtk_widget_is_sensitive(button)) Refuse(step, "the button is disabled");
      gtk_button_clicked(GTK_BUTTON(button));
    } else if (verb == "paste") {
      GtkWidget* entry = FindOfType(top, GTK_TYPE_ENTRY);
      if (entry == nullptr) Refuse(step, "no text entry is shown");
      gint at = gtk_editable_get_position(GTK_EDITABLE(entry));
      gtk_editable_insert_text(GTK_EDITABLE(entry), argument.c_str(), -1, &at);
    } else if (verb == "select-row" || verb == "activate-row") {
      GtkWidget* list = FindOfType(top, GTK_TYPE_TREE_VIEW);
      if (list == nullptr) Refuse(step, "no list is shown");
      GtkTreePath* path = FindRow(GTK_TREE_VIEW(list), argument);
      if (path == nullptr) Refuse(step, "no row " + Quoted(argument));
      gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), path, nullptr, FALSE);
      if (verb == "activate-row")
        gtk_tree_view_row_activated(GTK_TREE_VIEW(list), path,
                                    gtk_tree_view_get_column(GTK_TREE_VIEW(list), 0));
      gtk_tree_path_free(path);
    } else if (verb == "menu") {
      OpenMenu(step, front);
    } else if (verb == "screenshot") {
      if (!Painted(front)) return false;
      LayOutNow();
      int width = 0, height = 0;
      if (!hooks::Screenshot(front, argument, &width, &height))
        Fail("cannot write the screenshot " + argument);
      mWrite("screenshot " + Quoted(argument) + " " + std::to_string(width) + "x" +
             std::to_string(height));
    } else if (verb == "await") {
      if (mAwaiting != &step) {
        mWrite("await " + Quoted(argument));
        mAwaiting = &step;
      }
      if (access(argument.c_str(), F_OK) != 0) return false;
      mAwaiting = nullptr;
    } else if (verb == "hold") {
      if (!Painted(front)) return false;
      mWrite("hold");
      mHeld = true;
    }
    return true;
  }

  // As if the title were clicked: the menu is shown, which brings its items'
  // status up to date, then closed again.
  void OpenMenu(const ScriptStep& step, GtkWindow* front) {
    WindowView* view = mBackend.ViewOf(ActiveNonFloatingWindow());
    if (view == nullptr || view->Widget() != front || view->Menus() == nullptr)
      Refuse(step, "the front window has no menu bar");
    GtkWidget* title = nullptr;
    for (GtkWidget* each : view->Menus()->Titles()) {
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(each));
      if (GTK_IS_LABEL(label) && step.argument == gtk_label_get_text(GTK_LABEL(label)))
        title = each;
    }
    if (title == nullptr) Refuse(step, "no menu " + Quoted(step.argument));
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
    GdkWindow* window = gtk_widget_get_window(title);
    GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
    click->button.window = GDK_WINDOW(g_object_ref(window));
    click->button.send_event = TRUE;
    click->button.time = GDK_CURRENT_TIME;
    click->button.button = 1;
    gdk_event_set_device(
        click, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    gtk_menu_popup_at_widget(GTK_MENU(menu), title, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST,
                             click);
    gdk_event_free(click);
    mWrite("menu " + Quoted(step.argument) +
           (gtk_widget_get_visible(menu) ? " shown" : " not shown"));
    gtk_menu_popdown(GTK_MENU(menu));
  }

  GtkBackend& mBackend;
  std::vector<ScriptStep> mSteps;
  std::function<void(const std::string&)> mWrite;
  size_t mNext = 0;
  int mWaited = 0;
  gint64 mFrameAwaited = -1;
  bool mHeld = false;
  const ScriptStep* mAwaiting = nullptr;  // the await step that said it waits
};

}  // namespace

void StartTestHooks(GtkBackend& backend) {
  const char* path = std::getenv("TOOLBOX_GTK_TEST_SCRIPT");
  if (path == nullptr || *path == '\0') return;
  const char* out = std::getenv("TOOLBOX_GTK_TEST_OUT");
  std::function<void(const std::string&)> sink = FileSink(out ? out : "");
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<ScriptStep> steps;
  std::string why;
  if (!file || !ParseScript(text.str(), &steps, &why, kOwnVerbs)) {
    if (why.empty()) why = std::string("cannot read the script ") + path;
    sink("error: " + why);
    std::string line = std::string(program_invocation_short_name) + ": " + why + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) _exit(3);
    _exit(3);
  }
  auto* user = new ScriptedUser(backend, std::move(steps), std::move(sink));
  backend.SetObserver(user);
  // Without the theme's transitions a screenshot shows the state it follows.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  GSource* timer = g_timeout_source_new(kTickMilliseconds);
  // The steps go on inside the modal sessions a step starts.
  g_source_set_can_recurse(timer, TRUE);
  g_source_set_priority(timer, G_PRIORITY_LOW);
  g_source_set_callback(timer, ScriptedUser::Tick, user, nullptr);
  g_source_attach(timer, nullptr);
  g_source_unref(timer);
}
