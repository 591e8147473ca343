// One toolbox window on screen: a GtkWindow at the window's content size,
// the menu bar on top and the views below, each at its frame.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "backends/gtk/MenuBarView.h"
#include "toolbox/WindowModel.h"

class WindowView {
 public:
  explicit WindowView(WindowRef window);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  WindowRef Window() const { return mWindow; }
  GtkWindow* Widget() const { return GTK_WINDOW(mWidget); }
  GtkWidget* Content() const { return mFixed; }
  MenuBarView* Menus() const { return mMenus.get(); }
  // The widget that shows a view of the window, or null; and the view a
  // widget (or the widget inside it that takes the focus) shows.
  GtkWidget* WidgetOf(ControlRef view) const;
  ControlRef ViewOf(GtkWidget* widget) const;

  // Brings the title and the views up to date with the model.
  void Update();
  void RebuildMenus();
  void Show();
  void Hide();

 private:
  // What one view of the model is shown as.
  struct ViewWidget {
    GtkWidget* box = nullptr;  // a FrameBox at the view's place, holding widget
    GtkWidget* widget = nullptr;
    CGImageRef image = nullptr;  // retained while its pixels are shown
    cairo_surface_t* surface = nullptr;
    bool scaleToFit = false;
    ~ViewWidget();
  };

  void UpdateView(OpaqueControlRef* view, ViewWidget& shown);
  void PlaceViews();
  void FocusAsModel();
  GtkWidget* MakeWidget(OpaqueControlRef* view, ViewWidget& shown);

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static void OnClicked(GtkButton*, gpointer view);
  static gboolean OnDrawImage(GtkWidget* area, cairo_t* cr, gpointer shown);

  WindowRef mWindow;
  GtkWidget* mWidget;
  GtkWidget* mBox;
  GtkWidget* mFixed;
  std::unique_ptr<MenuBarView> mMenus;
  std::map<OpaqueControlRef*, std::unique_ptr<ViewWidget>> mViews;
};

// The cairo form of an image's RGBA pixels, or null.
cairo_surface_t* SurfaceOfImage(CGImageRef image);
// The picture an image view's drawing area shows: its size, or false.
bool ShownPictureSize(GtkWidget* area, int* width, int* height);
