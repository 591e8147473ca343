// The choose dialog: a modal dialog of our own over the dialog's session
// (the file chooser of GTK can neither show a package as one item nor ask
// our filter), laid out as that file chooser is: places on the left; the
// path bar above the list, the current folder always in view; the typed
// path in an entry while one is typed. Every key and click goes to the
// session, which holds the rules; the widgets only show its state.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "nav/ChooseSession.h"

class ChooseDialog {
 public:
  ChooseDialog(ChooseSession& session, GtkWindow* parent);
  ~ChooseDialog();
  ChooseDialog(const ChooseDialog&) = delete;
  ChooseDialog& operator=(const ChooseDialog&) = delete;

  GtkWindow* Widget() const { return GTK_WINDOW(mDialog); }
  bool Done() const { return mSession.Done() || mDestroyed; }

 private:
  enum Column { kIcon, kName, kIndex, kColumns };

  // Shows the session: the rows and the path bar when the browser has listed
  // a folder anew, then the cursor, the typed path, the focus.
  void Refresh();
  void RefillRows();
  void RefillPathBar();
  GtkWidget* MakePlaces();
  void ShowCursor();
  void ShowFocus();

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static void OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self);
  static void OnSelectionChanged(GtkTreeSelection* selection, gpointer self);
  static void OnResponse(GtkDialog*, gint response, gpointer self);
  static void OnUp(GtkButton*, gpointer self);
  static void OnPathButton(GtkButton* button, gpointer self);
  static void OnPlace(GtkButton* button, gpointer self);
  static void OnPathBarResized(GtkAdjustment* adjustment, gpointer);
  static void OnEntryInsert(GtkEditable*, gchar* text, gint length, gint*, gpointer self);
  static void OnEntryDelete(GtkEditable* entry, gint, gint, gpointer self);
  static gboolean OnEntryClicked(GtkWidget*, GdkEventButton*, gpointer self);
  static void OnDestroy(GtkWidget*, gpointer self);

  ChooseSession& mSession;
  NavBrowser& mBrowser;
  GtkWidget* mDialog;
  GtkWidget* mPathBar;
  GtkWidget* mUp;
  GtkWidget* mEntry;
  GtkWidget* mList;
  GtkListStore* mItems;
  GtkWidget* mCancel;
  GtkWidget* mChoose;
  std::vector<GtkWidget*> mPlaceButtons;  // in the session's order of places
  std::vector<GtkWidget*> mBarButtons;    // in the order of its path bar's folders
  unsigned mListing = 0;
  bool mRefilling = false;
  bool mSettingEntry = false;
  bool mDestroyed = false;
};
