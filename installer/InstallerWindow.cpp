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
      if (mPane != kLicence && mPane != kDestination) return false;
      ShowPane(mPane == kDestination && mHasLicence ? kLicence : kIntroduction);
      return true;
    case kCommandAgree:
      if (mPane != kLicence) return false;
      ShowDestination();
      return true;
    case kCommandDisagree: {
      if (mPane != kLicence) return false;
      std::string what, advice;
      DescribeStatus("licence-refused", &what, &advice);
      ShowSummary(InstallerText("Summary.NotInstalled"), what, advice);
      return true;
    }
    case kCommandInstall:
      if (mPane != kDestination) return false;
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

// The steps this package goes through, the current one enabled and the
// others dimmed; a package without a licence has no licence step.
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
    if (steps[index] == mPane) {
      EnableControl(text);
    } else {
      DisableControl(text);
    }
  }
}

// The game the hand-off names, and what an install would refuse now; a game
// that cannot be found ends at the summary.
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
  std::string problem;
  if (!result.Succeeded()) {
    std::string what, advice;
    DescribeResult(result, &what, &advice);
    problem = InstallerText("Destination.Problem", what.c_str(), advice.c_str());
  }
  SetStaticText(PaneControl(kDestination, 'dnot'), problem);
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
              what, advice);
}

void InstallerWindow::ShowSummary(const std::string& heading, const std::string& what,
                                  const std::string& advice) {
  SetStaticText(PaneControl(kSummary, 'head'), heading);
  SetStaticText(PaneControl(kSummary, 'swht'), what);
  SetStaticText(PaneControl(kSummary, 'sadv'), advice);
  ShowPane(kSummary);
}
