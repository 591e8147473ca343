// The installer's window: the steps on its left and one pane for each of
// them, only the current one shown: the introduction (the package's welcome
// text), the licence when the package has one (agree to go on), the
// destination (the game the updater located, and its version), the
// installation (a progress bar by bytes, the file being written, and Cancel
// until the game is being replaced) and the summary (done, or what failed
// and what to do). The road does not dead-end where the user can mend what
// stops it: the destination pane checks again on request, and the summary
// of such a failure goes back to it.
#pragma once

#include <string>

#include "Package.h"
#include "TWindow.h"

class InstallerWindow : public TWindow {
 public:
  // Opens the window on the package; `installed` is set once the update
  // has been applied.
  static void Create(const char* packagePath, bool* installed);

 protected:
  virtual bool HandleCommand(const HICommandExtended& inCommand) override;
  // Closing the window quits the installer; during an install, once it has
  // been cancelled (or has passed the point where it can be).
  virtual void Close() override;

 private:
  enum Pane { kIntroduction, kLicence, kDestination, kInstallation, kSummary };

  InstallerWindow(const char* packagePath, bool* installed);
  void FillIn();
  void ShowPane(Pane pane);
  void ShowSteps();
  void ShowDestination();
  void ShowResult(const InstallResult& result);
  // `kind` marks the heading (kAlertPlainAlert for an update installed);
  // Go Back leads to `backTo`, or is not offered when it is kSummary.
  void ShowSummary(const std::string& heading, const std::string& what, const std::string& advice,
                   AlertType kind, Pane backTo);
  void Install();
  ControlRef PaneControl(Pane pane, OSType signature) const;

  std::string mPackagePath;
  Package mPackage;
  bool mHasLicence;
  Pane mPane;
  Pane mSummaryBackTo;  // where the summary's Go Back leads; kSummary: nowhere
  bool mInstalling;
  bool mCancelRequested;
  bool mQuitRequested;
  bool* mInstalled;
};
