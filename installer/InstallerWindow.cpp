// The installer's window: its panes, the way from one to the next, and the
// install itself.
#include "InstallerWindow.h"

#include <vector>

#include "Install.h"
#include "InstallProgress.h"
#include "PackageText.h"
#include "Preview.h"
#include "Texts.h"

// The commands of the panes' buttons.
enum {
  kCommandContinue = 'cont',
  kCommandGoBack = 'back',
  kCommandAgree = 'agre',
  kCommandDisagree = 'disa',
  kCommandInstall = 'inst',
  kCommandCheckAgain = 'chck',
};

// The views of each pane, by signature.
static const OSType kPaneSignatures[] = {'intr', 'lics', 'dest', 'prog', 'summ'};
static const char* const kPaneNames[] = {"Pane.Introduction", "Pane.Licence", "Pane.Destination",
                                         "Pane.Installation", "Pane.Summary"};
// The steps on the left, one text each, from the top.
static const OSType kStepSignatures[] = {'stp1', 'stp2', 'stp3', 'stp4', 'stp5'};

static ControlRef FindControl(HIViewRef start, OSType signature) {
  ControlRef control = NULL;
  const HIViewID viewID = {signature, 0};
  HIViewFindByID(start, viewID, &control);
  return control;
}

// A Boolean setting of a control (kControlPushButtonDefaultTag, ...).
static void SetControlFlag(ControlRef control, ResType tag, bool on) {
  if (control == NULL) return;
  Boolean value = on;
  SetControlData(control, kControlEntireControl, tag, sizeof value, &value);
}

static void SetTextKind(ControlRef text, AlertType kind) {
  if (text == NULL) return;
  SetControlData(text, kControlEntireControl, kControlStaticTextAlertTypeTag, sizeof kind, &kind);
}

// How a result is marked where it is shown: nothing for an update applied, a
// note for one that is not needed, caution for a cancel, stop for a failure.
static AlertType ResultKind(const InstallResult& result) {
  if (result.Succeeded()) return kAlertPlainAlert;
  switch (result.status) {
    case InstallStatus::kDestinationUpToDate:
      return kAlertNoteAlert;
    case InstallStatus::kCancelled:
      return kAlertCautionAlert;
    default:
      return kAlertStopAlert;
  }
}

// Refusals the user can mend without leaving the installer (quit the game,
// change a folder's permissions, make room, wait for another install), and
// a cancel they may take back. After them the destination is worth checking
// again; after the others (a damaged package, a hand-off that names no game)
// it is not.
static bool UserCanMend(InstallStatus status) {
  switch (status) {
    case InstallStatus::kCancelled:
    case InstallStatus::kGameRunning:
    case InstallStatus::kDestinationNotWritable:
    case InstallStatus::kDestinationReadOnly:
    case InstallStatus::kDestinationBusy:
    case InstallStatus::kDiskFull:
    case InstallStatus::kWriteFailed:
      return true;
    default:
      return false;
  }
}

void InstallerWindow::Create(const char* packagePath, bool* installed) {
  InstallerWindow* window = new InstallerWindow(packagePath, installed);
  // Without a window nothing can ever close the object: it would only be lost.
  if (window->mWindow == NULL) {
    delete window;
    return;
  }
  window->FillIn();
  window->Show();
}

InstallerWindow::InstallerWindow(const char* packagePath, bool* installed)
    : TWindow(CFSTR("InstallerWindow"), CFSTR("Installer")),
      mPackagePath(packagePath),
      mHasLicence(false),
      mPane(kIntroduction),
      mSummaryBackTo(kSummary),
      mInstalling(false),
      mCancelRequested(false),
      mQuitRequested(false),
      mInstalled(installed) {}

ControlRef InstallerWindow::PaneControl(Pane pane, OSType signature) const {
  ControlRef paneView = FindControl(HIViewGetRoot(mWindow), kPaneSignatures[pane]);
  return paneView == NULL ? NULL : FindControl(paneView, signature);
}

// The package's texts into the panes; a package that cannot be read goes
// straight to the summary, which says why.
void InstallerWindow::FillIn() {
  InstallResult result;
  bool read = ReadPackage(mPackagePath, PackageTrust::Installer(), &mPackage, &result);
  std::string name = read ? mPackage.name : PackageDisplayName(mPackagePath);
  CFStringRef title = CopyInstallerText("WindowTitle", name.c_str());
  if (title != NULL) {
    SetWindowTitleWithCFString(mWindow, title);
    CFRelease(title);
  }
  if (!read) {
    ShowResult(result);
    return;
  }
  std::string welcome = PackageText(mPackage.welcomeText);
  if (welcome.empty()) {
    welcome = InstallerText("Welcome.None", mPackage.name.c_str(), mPackage.version.c_str());
  }
  SetStaticText(PaneControl(kIntroduction, 'welc'), welcome);
  SetStaticText(PaneControl(kIntroduction, 'sign'), SignerText(mPackage.signer));
  std::string licence = PackageText(mPackage.licenseText);
  mHasLicence = !licence.empty();
  SetStaticText(PaneControl(kLicence, 'lict'), licence);
  ShowPane(kIntroduction);
}

// Each pane's commands are taken on that pane only, whatever sends them.
bool InstallerWindow::HandleCommand(const HICommandExtended& inCommand) {
  switch (inCommand.commandID) {
    case kCommandContinue:
      if (mPane != kIntroduction) return false;
      if (mHasLicence) {
        ShowPane(kLicence);
      } else {
        ShowDestination();
      }
      return true;
    case kCommandGoBack:
      if (mPane == kSummary) {
        if (mSummaryBackTo == kDestination) {
          ShowDestination();
        } else if (mSummaryBackTo == kLicence) {
          ShowPane(kLicence);
        } else {
          return false;
        }
        return true;
      }
      if (mPane != kLicence && mPane != kDestination) return false;
      ShowPane(mPane == kDestination && mHasLicence ? kLicence : kIntroduction);
      return true;
    case kCommandCheckAgain:
      if (mPane != kDestination) return false;
      ShowDestination();
      return true;
    case kCommandAgree:
      if (mPane != kLicence) return false;
      ShowDestination();
      return true;
    case kCommandDisagree: {
      if (mPane != kLicence) return false;
      std::string what, advice;
      DescribeStatus("licence-refused", &what, &advice);
      ShowSummary(InstallerText("Summary.NotInstalled"), what, advice, kAlertCautionAlert,
                  kLicence);
      return true;
    }
    case kCommandInstall:
      // Nor while the destination's checks fail, whatever sends it.
      if (mPane != kDestination || !IsControlEnabled(PaneControl(kDestination, 'inst')))
        return false;
      Install();
      return true;
    case kHICommandCancel:
      if (!mInstalling) return false;
      mCancelRequested = true;
      return true;
    case kHICommandQuit:
      // During an install, Quit is a cancel first; the application quits
      // once the install has returned.
      if (!mInstalling) return false;
      mCancelRequested = true;
      mQuitRequested = true;
      return true;
    default:
      return false;
  }
}

void InstallerWindow::Close() {
  if (mInstalling) {
    mCancelRequested = true;
    mQuitRequested = true;
    return;
  }
  QuitApplicationEventLoop();
  TWindow::Close();
}

// Only the pane's views are shown, and the steps say where the user is; the
// focus goes to the pane's default button (as the window is shown, Show
// puts it there).
void InstallerWindow::ShowPane(Pane pane) {
  mPane = pane;
  HIViewRef root = HIViewGetRoot(mWindow);
  for (int each = kIntroduction; each <= kSummary; ++each) {
    ControlRef view = FindControl(root, kPaneSignatures[each]);
    if (view != NULL) HIViewSetVisible(view, each == pane);
  }
  ShowSteps();
  ClearKeyboardFocus(mWindow);
  if (IsWindowVisible(mWindow)) AdvanceKeyboardFocus(mWindow);
}

// The steps this package goes through, the current one enabled and marked
// current, the others dimmed; a package without a licence has no licence
// step.
void InstallerWindow::ShowSteps() {
  std::vector<Pane> steps = {kIntroduction, kDestination, kInstallation, kSummary};
  if (mHasLicence) steps.insert(steps.begin() + 1, kLicence);
  HIViewRef root = HIViewGetRoot(mWindow);
  for (size_t index = 0; index < sizeof kStepSignatures / sizeof kStepSignatures[0]; ++index) {
    ControlRef text = FindControl(root, kStepSignatures[index]);
    if (text == NULL) continue;
    if (index >= steps.size()) {
      HideControl(text);
      continue;
    }
    SetStaticText(text, InstallerText(kPaneNames[steps[index]]));
    ShowControl(text);
    SetControlFlag(text, kControlStaticTextCurrentTag, steps[index] == mPane);
    if (steps[index] == mPane) {
      EnableControl(text);
    } else {
      DisableControl(text);
    }
  }
}

// The game the hand-off names, and what an install would refuse now; a game
// that cannot be found ends at the summary. Install is enabled, and the
// default, only while the checks pass; a refusal the user can mend offers
// Check Again instead, which comes here again.
void InstallerWindow::ShowDestination() {
  InstallPreview preview;
  InstallResult result = PreviewInstall(mPackage, &preview);
  if (preview.destination.empty()) {
    ShowResult(result);
    return;
  }
  SetStaticText(PaneControl(kDestination, 'dtxt'),
                InstallerText("Destination.Path", preview.destination.c_str()));
  SetStaticText(
      PaneControl(kDestination, 'dver'),
      InstallerText("Destination.Version", preview.gameVersion.c_str(), mPackage.version.c_str()));
  bool checkAgain = !result.Succeeded() && UserCanMend(result.status);
  std::string problem;
  if (!result.Succeeded()) {
    std::string what, advice;
    DescribeResult(result, &what, &advice);
    if (checkAgain) advice = CheckAgainAdvice(result);
    problem = InstallerText("Destination.Problem", what.c_str(), advice.c_str());
  }
  ControlRef note = PaneControl(kDestination, 'dnot');
  SetStaticText(note, problem);
  SetTextKind(note, ResultKind(result));

  ControlRef install = PaneControl(kDestination, 'inst');
  ControlRef again = PaneControl(kDestination, 'chck');
  SetControlFlag(install, kControlPushButtonDefaultTag, result.Succeeded());
  SetControlFlag(again, kControlPushButtonDefaultTag, checkAgain);
  if (result.Succeeded()) {
    EnableControl(install);
  } else {
    DisableControl(install);
  }
  if (again != NULL) HIViewSetVisible(again, checkAgain);
  ShowPane(kDestination);
}

void InstallerWindow::Install() {
  ControlRef cancel = PaneControl(kInstallation, 'cncl');
  ControlRef bar = PaneControl(kInstallation, 'pbar');
  SetControl32BitValue(bar, 0);
  EnableControl(cancel);
  ShowPane(kInstallation);

  mInstalling = true;
  mCancelRequested = false;
  InstallProgress progress(PaneControl(kInstallation, 'istp'), bar,
                           PaneControl(kInstallation, 'file'), cancel, &mCancelRequested);
  OldCopy old;
  InstallResult result = RunInstall(mPackagePath, &progress, PackageTrust::Installer(), &old);
  mInstalling = false;

  if (result.Succeeded()) *mInstalled = true;
  // The old copy goes while the summary is shown.
  old.RemoveInBackground();
  ShowResult(result);
  if (mQuitRequested) QuitApplicationEventLoop();
}

void InstallerWindow::ShowResult(const InstallResult& result) {
  std::string what, advice;
  DescribeResult(result, &what, &advice);
  // Under its heading, an install that went through says where it is now.
  if (result.status == InstallStatus::kInstalled)
    what = InstallerText("Summary.Game", result.destination.c_str(), result.version.c_str());
  ShowSummary(InstallerText(result.Succeeded() ? "Summary.Installed" : "Summary.NotInstalled"),
              what, advice, ResultKind(result),
              UserCanMend(result.status) ? kDestination : kSummary);
}

void InstallerWindow::ShowSummary(const std::string& heading, const std::string& what,
                                  const std::string& advice, AlertType kind, Pane backTo) {
  ControlRef head = PaneControl(kSummary, 'head');
  SetStaticText(head, heading);
  SetTextKind(head, kind);
  SetStaticText(PaneControl(kSummary, 'swht'), what);
  SetStaticText(PaneControl(kSummary, 'sadv'), advice);
  mSummaryBackTo = backTo;
  ControlRef back = PaneControl(kSummary, 'back');
  if (back != NULL) HIViewSetVisible(back, backTo != kSummary);
  ShowPane(kSummary);
}
