// The Velmara updater: it has the user point at the installed copy of the
// game, checks that this update may be applied to it, records where it lives
// for the installer package and opens that package.
#include <Carbon/Carbon.h>

#include "TApplication.h"
#include "TWindow.h"

// The game this update belongs to.
#define kGameTitle "Velmara"
#define kGameShortTitle "Velm"
#define kUpdateVersionText " 1.0.6"

static const SInt32 kHighestWarnedSystemVersion = 0x1055;

class CarbonApp : public TApplication {
 public:
  CarbonApp() : TApplication(CFSTR("MenuBar"), CFSTR("Update")) {}
  virtual ~CarbonApp() {}

 protected:
  virtual bool HandleCommand(const HICommandExtended& inCommand) override;
};

class MainWindow : public TWindow {
 public:
  MainWindow() : TWindow(CFSTR("MainWindow"), CFSTR("Update")) {}
  virtual ~MainWindow() {}

  static bool CheckMinimumOS();
  static void Create();

 protected:
  virtual bool HandleCommand(const HICommandExtended& inCommand) override;
};

void DrawSplash(WindowRef window);
void FillInText(WindowRef window);

int main(int argc, char* argv[]) {
  CarbonApp app;

  if (MainWindow::CheckMinimumOS()) {
    MainWindow::Create();
    app.Run();
  }
  return 0;
}

bool CarbonApp::HandleCommand(const HICommandExtended& inCommand) {
  if (inCommand.commandID == kHICommandNew) {
    MainWindow::Create();
    return true;
  }
  return false;
}

// Warns on a system at or below 10.5.5; only "Cancel" stops the program.
bool MainWindow::CheckMinimumOS() {
  SInt32 version = 0;
  if (Gestalt(gestaltSystemVersion, &version) != noErr) return true;
  if (version > kHighestWarnedSystemVersion) return true;

  AlertStdCFStringAlertParamRec param;
  param.version = 0;
  param.movable = false;
  param.helpButton = false;
  param.defaultText = CFSTR("OK");
  param.cancelText = CFSTR("Cancel");
  param.otherText = NULL;
  param.defaultButton = kAlertStdAlertOKButton;
  param.cancelButton = 0;
  param.position = 0;
  param.flags = 0;

  CFStringRef text = CFBundleCopyLocalizedString(CFBundleGetMainBundle(), CFSTR("MinimumOS"),
                                                 CFSTR("MinimumOS"), NULL);
  if (text == NULL) return true;

  DialogRef alert = NULL;
  if (CreateStandardAlert(kAlertNoteAlert, text, NULL, &param, &alert) != noErr) {
    CFRelease(text);
    return true;
  }
  DialogItemIndex item = 0;
  OSStatus status = RunStandardAlert(alert, NULL, &item);
  CFRelease(text);
  if (status != noErr) return true;
  return item == kAlertStdAlertOKButton;
}

void MainWindow::Create() {
  MainWindow* window = new MainWindow;

  DrawSplash(window->mWindow);
  FillInText(window->mWindow);
  window->Show();
}

bool MainWindow::HandleCommand(const HICommandExtended& inCommand) {
  return false;
}

void DrawSplash(WindowRef window) {
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == NULL) return;

  HIViewRef view = NULL;
  const HIViewID kSplashViewID = {'banr', 0};
  HIViewFindByID(HIViewGetRoot(window), kSplashViewID, &view);
  if (view == NULL) return;

  CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR("Splash.jpg"), NULL, NULL);
  if (url == NULL) return;

  Handle dataRef = NULL;
  OSType dataRefType = 0;
  GraphicsImportComponent importer = NULL;
  CGImageRef image = NULL;
  if (QTNewDataReferenceFromCFURL(url, 0, &dataRef, &dataRefType) == noErr &&
      GetGraphicsImporterForDataRef(dataRef, dataRefType, &importer) == noErr &&
      GraphicsImportCreateCGImage(importer, &image,
                                  kGraphicsImportCreateCGImageUsingCurrentSettings) == noErr) {
    HIImageViewSetImage(view, image);
    HIImageViewSetScaleToFit(view, false);
  }

  if (dataRef != NULL) DisposeHandle(dataRef);
  if (importer != NULL) CloseComponent(importer);
  if (image != NULL) CFRelease(image);
  CFRelease(url);
}

// Looks up a localized text of the main bundle, the key also its default.
static CFStringRef CopyLocalizedText(CFStringRef key) {
  return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, NULL);
}

static ControlRef FindControl(WindowRef window, OSType signature) {
  ControlRef control = NULL;
  const ControlID controlID = {signature, 0};
  GetControlByID(window, &controlID, &control);
  return control;
}

static void SetStaticText(ControlRef control, CFStringRef text) {
  SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text),
                 &text);
}

void FillInText(WindowRef window) {
  // 1. The About item.
  MenuRef menu = GetMenuHandle(1);
  if (menu != NULL) {
    CFStringRef format = CopyLocalizedText(CFSTR("MenuAboutUpdate"));
    if (format != NULL) {
      CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, kGameTitle);
      if (text != NULL) {
        SetMenuItemTextWithCFString(menu, 1, text);
        CFRelease(text);
      }
      CFRelease(format);
    }
  }

  // 2. The window title.
  CFStringRef format = CopyLocalizedText(CFSTR("WindowTitleUpdate"));
  if (format != NULL) {
    CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, kGameTitle);
    if (text != NULL) {
      SetWindowTitleWithCFString(window, text);
      CFRelease(text);
    }
    CFRelease(format);
  }

  // 3. The welcome text.
  ControlRef control = FindControl(window, 'wlcm');
  if (control != NULL) {
    format = CopyLocalizedText(CFSTR("WelcomeTextUpdate"));
    if (format != NULL) {
      CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, kGameTitle,
                                                  kUpdateVersionText);
      if (text != NULL) {
        SetStaticText(control, text);
        CFRelease(text);
      }
      CFRelease(format);
    }
  }

  // 4. The information text.
  control = FindControl(window, 'info');
  if (control != NULL) {
    format = CopyLocalizedText(CFSTR("InfoText"));
    if (format != NULL) {
      CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format,
                                                  kGameShortTitle, kUpdateVersionText, kGameTitle);
      if (text != NULL) {
        SetStaticText(control, text);
        CFRelease(text);
      }
      CFRelease(format);
    }
  }

  // 5. The Locate button.
  control = FindControl(window, kHICommandOK);
  if (control != NULL) {
    format = CopyLocalizedText(CFSTR("LocateButton"));
    if (format != NULL) {
      CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, kGameTitle);
      if (text != NULL) {
        SetControlTitleWithCFString(control, text);
        CFRelease(text);
      }
      CFRelease(format);
    }
  }

  // 6. The Quit button takes its text as it stands.
  control = FindControl(window, kHICommandQuit);
  if (control != NULL) {
    CFStringRef text = CopyLocalizedText(CFSTR("QuitButton"));
    if (text != NULL) {
      SetControlTitleWithCFString(control, text);
      CFRelease(text);
    }
  }
}
