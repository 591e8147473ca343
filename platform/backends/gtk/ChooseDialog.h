// The choose dialog: a modal dialog of our own over the shared browser (the
// file chooser of GTK cannot show a package as one item nor ask our filter).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "nav/NavBrowser.h"

class ChooseDialog {
 public:
  ChooseDialog(NavBrowser& browser, GtkWindow* parent);
  ~ChooseDialog();
  ChooseDialog(const ChooseDialog&) = delete;
  ChooseDialog& operator=(const ChooseDialog&) = delete;

  GtkWindow* Widget() const { return GTK_WINDOW(mDialog); }
  bool Done() const { return mBrowser.Done() || mDestroyed; }

 private:
  enum Column { kIcon, kName, kIndex, kColumns };

  // Shows the browser's folder, items and selection.
  void Refill();
  void RefillPathBar();
  void UpdateChooseButton();
  void Activate(size_t index);

  static void OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self);
  static void OnSelectionChanged(GtkTreeSelection* selection, gpointer self);
  static void OnResponse(GtkDialog*, gint response, gpointer self);
  static void OnUp(GtkButton*, gpointer self);
  static void OnPathButton(GtkButton* button, gpointer self);
  static void OnDestroy(GtkWidget*, gpointer self);

  NavBrowser& mBrowser;
  GtkWidget* mDialog;
  GtkWidget* mPathBar;
  GtkWidget* mUp;
  GtkWidget* mList;
  GtkListStore* mItems;
  GtkWidget* mChoose;
  bool mRefilling = false;
  bool mDestroyed = false;
};
