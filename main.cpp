// The Velmara updater: it has the user point at the installed copy of the
// game, checks that this update may be applied to it, records where it lives
// for the installer package and opens that package.
#include <Carbon/Carbon.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TApplication.h"
#include "TWindow.h"

// The game this update belongs to.
#define kGameTitle "Velmara"
#define kGameShortTitle "Velm"
#define kUpdateVersionText " 1.0.6"
#define kGameBundleName "Velmara.app"
static const OSType kGameType = 'APPL';
static const OSType kGameCreator = 'Vlmr';
// The first bundle version that no longer needs this update: 1.0.6, final.
static const UInt32 kFirstUpToDateVersion = 0x01068000;
static const OSType kPlainFolderType = 0x3F3F3F3F;  // '????'

static const SInt32 kHighestWarnedSystemVersion = 0x1055;

// Sizes of the path buffer and of the hand-off's working storage.
enum { kPathBufferSize = 2048 };

// What the locate operation answers, beside 0, userCanceledErr and the
// platform's own statuses.
enum {
  kLocateNoUsablePath = 1,
  kLocateVersionUpToDate = 3,
  kLocateHandOffNotWritten = 4,
  kLocateResourceMissing = 5,
  kLocatePackageRefused = 6,
  kLocateGameDataOutOfReach = 7,
  kLocateGameDataNotResolved = 8,
};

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
bool IsAppRunning();
OSStatus LocateOriginalApp();
OSErr NavSetDefaultFolderToOriginalApp(NavDialogRef dialog);
OSErr NavSetDefaultFolderToApplicationsFolder(NavDialogRef dialog);
Boolean NavFilterProc(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode);
OSStatus GetPosixPathFromNavReply(const NavReplyRecord* reply, char* path, int size);
OSStatus HandOffOriginalApp(char* path);
CFBundleRef CreateAppBundleRef(char* path);
bool SplitPath(char* path, char* appName, char* appFolder, char* parentFolder);
OSStatus WriteHandOffFiles(int directory, const char* appName, const char* appFolder,
                           const char* parentFolder);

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
  // Without a window (the nib could not be opened, or had no such window)
  // nothing can ever close the object: it would only be lost.
  if (window->mWindow == NULL) delete window;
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
  SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(CFStringRef),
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

// ---------------------------------------------------------------------------
// The Locate command and its outcome.

static void ShowAppIsRunningAlert() {
  CFStringRef format = CopyLocalizedText(CFSTR("AppIsRunningUpdate"));
  if (format == NULL) return;
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, kGameTitle);
  if (text == NULL) {
    CFRelease(format);
    return;
  }
  DialogRef alert = NULL;
  if (CreateStandardAlert(kAlertNoteAlert, text, NULL, NULL, &alert) == noErr) {
    DialogItemIndex item = 0;
    RunStandardAlert(alert, NULL, &item);
  }
  CFRelease(text);
  CFRelease(format);
}

// Shows the alert that belongs to a failed locate, then ends the run. When
// the alert cannot be made, nothing is shown and the program goes on.
static void ShowOutcomeAlertAndQuit(OSStatus result) {
  bool upToDate = result == kLocateVersionUpToDate;
  CFStringRef text = CopyLocalizedText(upToDate ? CFSTR("VersMismatch") : CFSTR("Problem"));
  CFStringRef explanation = NULL;
  if (!upToDate) {
    char buffer[256];
    sprintf(buffer, "Error = %d", static_cast<int>(result));
    explanation = CFStringCreateWithCString(kCFAllocatorDefault, buffer, kCFStringEncodingMacRoman);
  }
  if (text == NULL || (!upToDate && explanation == NULL)) {
    if (text != NULL) CFRelease(text);
    if (explanation != NULL) CFRelease(explanation);
    return;
  }
  DialogRef alert = NULL;
  if (CreateStandardAlert(upToDate ? kAlertNoteAlert : kAlertStopAlert, text, explanation, NULL,
                          &alert) != noErr) {
    CFRelease(text);
    if (explanation != NULL) CFRelease(explanation);
    return;
  }
  DialogItemIndex item = 0;
  RunStandardAlert(alert, NULL, &item);
  CFRelease(text);
  if (explanation != NULL) CFRelease(explanation);
  QuitApplicationEventLoop();
}

bool MainWindow::HandleCommand(const HICommandExtended& inCommand) {
  if (inCommand.commandID != kHICommandOK) return false;

  if (IsAppRunning()) {
    ShowAppIsRunningAlert();
    return true;
  }
  OSStatus result = LocateOriginalApp();
  if (result == noErr) {
    QuitApplicationEventLoop();
  } else if (result != userCanceledErr) {
    ShowOutcomeAlertAndQuit(result);
  }
  return true;
}

// True when a process with the game's signature runs.
bool IsAppRunning() {
  ProcessSerialNumber process = {0, kNoProcess};

  while (GetNextProcess(&process) == noErr) {
    ProcessInfoRec information;
    information.processInfoLength = sizeof(information);
    information.processName = NULL;
    information.processAppSpec = NULL;
    if (GetProcessInformation(&process, &information) != noErr) continue;
    if (information.processSignature == kGameCreator) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Choosing the installed game.

OSStatus LocateOriginalApp() {
  NavDialogCreationOptions options;
  OSStatus result = NavGetDefaultDialogCreationOptions(&options);
  if (result != noErr) return result;

  options.optionFlags &= ~kNavAllowMultipleFiles;
  options.optionFlags |= kNavSelectDefaultLocation | kNavSupportPackages;

  CFStringRef message = NULL;
  CFStringRef format = CopyLocalizedText(CFSTR("LocateAppMsg"));
  if (format != NULL) {
    message = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, kGameTitle);
    CFRelease(format);
  }
  options.message = message;

  NavObjectFilterUPP filter = NewNavObjectFilterUPP(NavFilterProc);
  NavDialogRef dialog = NULL;
  result = NavCreateChooseFileDialog(&options, NULL, NULL, NULL, filter, NULL, &dialog);
  if (result != noErr) {
    if (message != NULL) CFRelease(message);
    DisposeNavObjectFilterUPP(filter);
    return result;
  }

  NavReplyRecord reply;
  bool replyTaken = false;
  if (NavSetDefaultFolderToOriginalApp(dialog) != noErr) {
    result = NavSetDefaultFolderToApplicationsFolder(dialog);
  }
  if (result == noErr) result = NavDialogRun(dialog);
  if (result == noErr && NavDialogGetUserAction(dialog) == kNavUserActionCancel) {
    result = userCanceledErr;
  }
  if (result == noErr) {
    memset(&reply, 0, sizeof(reply));
    NavDialogGetReply(dialog, &reply);
    replyTaken = true;

    char path[kPathBufferSize];
    result = GetPosixPathFromNavReply(&reply, path, sizeof(path));
    if (result == noErr) result = HandOffOriginalApp(path);
  }

  if (replyTaken) NavDisposeReply(&reply);
  NavDialogDispose(dialog);
  if (message != NULL) CFRelease(message);
  DisposeNavObjectFilterUPP(filter);
  return result;
}

// Points the dialog at a folder given by volume and folder ID.
static OSErr SetDialogLocation(NavDialogRef dialog, FSVolumeRefNum volume, SInt32 folderID) {
  static const unsigned char kEmptyName[1] = {0};
  FSSpec fsSpec;
  OSErr error = FSMakeFSSpec(volume, folderID, kEmptyName, &fsSpec);
  if (error != noErr) return error;

  AEDesc location;
  location.descriptorType = typeNull;
  location.dataHandle = NULL;
  error = AECreateDesc(typeFSS, &fsSpec, sizeof(fsSpec), &location);
  if (error != noErr) return error;
  error = NavCustomControl(dialog, kNavCtlSetLocation, &location);
  AEDisposeDesc(&location);
  return error;
}

// Starts the dialog in the folder that holds the copy of the game that
// Launch Services knows.
OSErr NavSetDefaultFolderToOriginalApp(NavDialogRef dialog) {
  FSRef application;
  OSErr error = static_cast<OSErr>(LSGetApplicationForInfo(kGameType, kGameCreator, CFSTR(".app"),
                                                           kLSRolesAll, &application, NULL));
  if (error != noErr) return error;

  FSCatalogInfo catalog;
  error = FSGetCatalogInfo(&application, kFSCatInfoVolume | kFSCatInfoParentDirID, &catalog, NULL,
                           NULL, NULL);
  if (error != noErr) return error;
  return SetDialogLocation(dialog, catalog.volume, static_cast<SInt32>(catalog.parentDirID));
}

// Starts the dialog in the local Applications folder, which is not made when
// it is missing.
OSErr NavSetDefaultFolderToApplicationsFolder(NavDialogRef dialog) {
  FSVolumeRefNum volume = 0;
  SInt32 folderID = 0;
  OSErr error =
      FindFolder(kLocalDomain, kApplicationsFolderType, kDontCreateFolder, &volume, &folderID);
  if (error != noErr) return error;
  return SetDialogLocation(dialog, volume, folderID);
}

// True when the item's volume is locked by software (mounted read-only).
static bool IsOnLockedVolume(AEDesc* item) {
  FSRef reference;
  if (AEGetDescData(item, &reference, sizeof(reference)) != noErr) return false;

  FSCatalogInfo catalog;
  memset(&catalog, 0, sizeof(catalog));
  if (FSGetCatalogInfo(&reference, kFSCatInfoVolume, &catalog, NULL, NULL, NULL) != noErr) {
    return false;
  }
  FSVolumeInfo volumeInformation;
  memset(&volumeInformation, 0, sizeof(volumeInformation));
  if (FSGetVolumeInfo(catalog.volume, 0, NULL, kFSVolInfoFlags, &volumeInformation, NULL, NULL) !=
      noErr) {
    return false;
  }
  return static_cast<SInt16>(volumeInformation.flags) < 0;
}

// Shows the game's application package and plain folders, nothing else.
Boolean NavFilterProc(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode) {
  NavFileOrFolderInfo* information = static_cast<NavFileOrFolderInfo*>(info);

  if (item->descriptorType != typeFSRef) return false;
  if (IsOnLockedVolume(item)) return false;
  if (information->isFolder != 1) return false;

  OSType folderType = information->fileAndFolder.folderInfo.folderType;
  if (folderType == kGameType) {
    return information->fileAndFolder.folderInfo.folderCreator == kGameCreator;
  }
  return folderType == kPlainFolderType;
}

// The chosen item's absolute POSIX path, as UTF-8, into the path buffer.
OSStatus GetPosixPathFromNavReply(const NavReplyRecord* reply, char* path, int size) {
  AEKeyword keyword;
  DescType actualType;
  Size actualSize;
  FSRef reference;
  OSErr error = AEGetNthPtr(&reply->selection, 1, typeFSRef, &keyword, &actualType, &reference,
                            sizeof(reference), &actualSize);
  if (error != noErr) return error;

  CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &reference);
  if (url == NULL) return kLocateNoUsablePath;
  CFStringRef pathString = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  if (pathString == NULL) {
    CFRelease(url);
    return kLocateNoUsablePath;
  }
  OSStatus result = CFStringGetCString(pathString, path, size, kCFStringEncodingUTF8)
                        ? noErr
                        : kLocateNoUsablePath;
  // Each hand-off file holds one line: a path with a line break in it would
  // hand the installer a wrong folder.
  if (result == noErr && strpbrk(path, "\n\r") != NULL) {
    path[0] = 0;
    result = kLocateNoUsablePath;
  }
  CFRelease(pathString);
  CFRelease(url);
  return result;
}

// ---------------------------------------------------------------------------
// Validating the choice and handing off to the installer.

#define kHandOffDirectory "/tmp/KestrelInstaller/"
// The same without its trailing slash, which would make open() follow a link.
#define kHandOffDirectoryName "/tmp/KestrelInstaller"
#define kGameDataName "GameData"
#define kInstallerPackageName "Update (US).pkg"

// The five one-line files the installer package reads, in the order they
// are opened, given their modes and written.
enum { kAppName, kAppPath, kAppParent, kAppInPackage, kGameDataFile, kHandOffFileCount };
static const char* const kHandOffFileNames[kHandOffFileCount] = {
    "_AppName.txt", "_AppPath.txt", "_AppParent.txt", "_AppInPackage.txt", "_GameDataName.txt"};

// A bundle reference for the folder at a POSIX path, or NULL.
CFBundleRef CreateAppBundleRef(char* path) {
  CFStringRef pathString =
      CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
  if (pathString == NULL) return NULL;
  CFURLRef url =
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, pathString, kCFURLPOSIXPathStyle, true);
  if (url == NULL) {
    CFRelease(pathString);
    return NULL;
  }
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  CFRelease(url);
  CFRelease(pathString);
  return bundle;
}

// 3 when the chosen copy already has this update or a later one.
static OSStatus CheckVersion(char* path) {
  CFBundleRef bundle = CreateAppBundleRef(path);
  if (bundle == NULL) return noErr;
  UInt32 version = CFBundleGetVersionNumber(bundle);
  CFRelease(bundle);
  return version >= kFirstUpToDateVersion ? kLocateVersionUpToDate : noErr;
}

// The game's bundle must hold a "GameData" that exists and, as an alias,
// resolves.
static OSStatus CheckGameData(char* path) {
  CFBundleRef bundle = CreateAppBundleRef(path);
  if (bundle == NULL) return noErr;

  OSStatus result = noErr;
  CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR(kGameDataName), NULL, NULL);
  if (url == NULL) {
    result = kLocateResourceMissing;
  } else {
    FSRef reference;
    if (!CFURLGetFSRef(url, &reference)) {
      result = kLocateGameDataOutOfReach;
    } else {
      Boolean targetIsFolder = false, wasAliased = false;
      if (FSResolveAliasFile(&reference, false, &targetIsFolder, &wasAliased) != noErr) {
        result = kLocateGameDataNotResolved;
      }
    }
  }
  if (url != NULL) CFRelease(url);
  CFRelease(bundle);
  return result;
}

// Opens the hand-off directory without following a link; -1 when it is no
// directory. Its mode is set through the handle, so that a directory the
// process owns ends up rwxrwxrwx whatever the file-creation mask.
static int OpenHandOffDirectory() {
  mkdir(kHandOffDirectory, 0777);
  int directory = open(kHandOffDirectoryName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) return -1;
  struct stat status;
  if (fstat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) {
    close(directory);
    return -1;
  }
  if ((status.st_mode & 07777) != 0777) fchmod(directory, 0777);
  return directory;
}

// Opens one hand-off file for writing and empties it; -1 when the name is a
// link, a FIFO, a device, a folder, or a second name of some other file. A
// file that another user owns is not written into: it is replaced by one of
// this user's own (the installer trusts no other user's), made anew without
// following a link.
static int OpenHandOffFile(int directory, const char* name, uid_t user) {
  int file =
      openat(directory, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat status;
  bool looked = file >= 0 && fstat(file, &status) == 0;
  bool replace = file >= 0 ? looked && status.st_uid != user
                           : errno == EACCES &&
                                 fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                                 S_ISREG(status.st_mode) && status.st_uid != user;
  if (replace) {
    if (file >= 0) close(file);
    file = -1;
    if (unlinkat(directory, name, 0) == 0) {
      file = openat(directory, name,
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    }
    looked = file >= 0 && fstat(file, &status) == 0;
  }
  if (file < 0) return -1;
  if (!looked || !S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != user ||
      (status.st_size != 0 && ftruncate(file, 0) != 0)) {
    close(file);
    return -1;
  }
  return file;
}

// Writes one line, its text and a line feed; false when any of it failed (a
// full disk, a file-size limit, an I/O error).
static bool WriteHandOffLine(int file, const char* text) {
  char line[kPathBufferSize + 1];
  int length = snprintf(line, sizeof(line), "%s\n", text);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof(line)) return false;
  const char* rest = line;
  size_t left = static_cast<size_t>(length);
  while (left > 0) {
    ssize_t written = write(file, rest, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    rest += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// Splits the path into the application's name, its folder and the folder
// above that. The path buffer is cut after its last '/'.
bool SplitPath(char* path, char* appName, char* appFolder, char* parentFolder) {
  char* lastSlash = strrchr(path, '/');
  if (lastSlash == NULL) return false;
  strcpy(appName, lastSlash + 1);
  lastSlash[1] = 0;
  strcpy(appFolder, path);

  strcpy(parentFolder, appFolder);
  size_t length = strlen(parentFolder);
  if (strchr(parentFolder, '/') != NULL && length > 1) {
    parentFolder[length - 1] = 0;
    char* slash = strrchr(parentFolder, '/');
    if (slash != NULL && strlen(parentFolder) > 1) slash[1] = 0;
  }
  return true;
}

// Opens the installer package from the updater's own bundle.
static OSStatus OpenInstallerPackage() {
  CFBundleRef mainBundle = CFBundleGetMainBundle();
  if (mainBundle == NULL) return noErr;

  CFURLRef packageURL =
      CFBundleCopyResourceURL(mainBundle, CFSTR(kInstallerPackageName), NULL, NULL);
  if (packageURL == NULL) return kLocateResourceMissing;

  CFBundleRef package = CFBundleCreate(kCFAllocatorDefault, packageURL);
  if (package != NULL) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(package, CFSTR("IFPkgFlagInstallFat"));
    bool installFat = value != NULL && CFGetTypeID(value) == CFBooleanGetTypeID() &&
                      CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    CFRelease(package);
    if (!installFat) {
      CFRelease(packageURL);
      return kLocatePackageRefused;
    }
  }
  OSStatus result = LSOpenCFURLRef(packageURL, NULL);
  CFRelease(packageURL);
  return result;
}

// Writes the five hand-off files into the directory: all are opened first,
// then given their modes, then written in order. They stay open until all
// are written, so that when one cannot be written every one of them is
// emptied again through its descriptor: the installer, run later by hand,
// never reads a cut line or a mix of two runs. A file-size limit answers
// EFBIG while they are written instead of ending the program.
OSStatus WriteHandOffFiles(int directory, const char* appName, const char* appFolder,
                           const char* parentFolder) {
  int files[kHandOffFileCount];
  bool allOpened = true;
  uid_t user = geteuid();
  for (int i = 0; i < kHandOffFileCount; ++i) {
    files[i] = OpenHandOffFile(directory, kHandOffFileNames[i], user);
    if (files[i] < 0) allOpened = false;
  }
  if (!allOpened) {
    for (int i = 0; i < kHandOffFileCount; ++i) {
      if (files[i] >= 0) close(files[i]);
    }
    return kLocateHandOffNotWritten;
  }

  for (int i = 0; i < kHandOffFileCount; ++i) fchmod(files[i], 0666);

  struct sigaction ignore, previous;
  memset(&ignore, 0, sizeof(ignore));
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  bool ignoring = sigaction(SIGXFSZ, &ignore, &previous) == 0;

  const char* const lines[kHandOffFileCount] = {appName, appFolder, parentFolder, kGameBundleName,
                                                kGameDataName};
  bool allWritten = true;
  for (int i = 0; i < kHandOffFileCount && allWritten; ++i) {
    allWritten = WriteHandOffLine(files[i], lines[i]);
  }
  for (int i = 0; i < kHandOffFileCount && !allWritten; ++i) {
    if (ftruncate(files[i], 0) != 0) {
      // Nothing more can be done for this one; the result says it failed.
    }
  }
  if (ignoring) sigaction(SIGXFSZ, &previous, NULL);

  bool allClosed = true;
  for (int i = 0; i < kHandOffFileCount; ++i) {
    if (close(files[i]) != 0) allClosed = false;
  }
  return allWritten && allClosed ? noErr : kLocateHandOffNotWritten;
}

OSStatus HandOffOriginalApp(char* path) {
  OSStatus result = CheckVersion(path);
  if (result != noErr) return result;
  result = CheckGameData(path);
  if (result != noErr) return result;

  int directory = OpenHandOffDirectory();
  if (directory < 0) return kLocateHandOffNotWritten;

  char appName[kPathBufferSize];
  char appFolder[kPathBufferSize];
  char parentFolder[kPathBufferSize];
  if (SplitPath(path, appName, appFolder, parentFolder)) {
    result = WriteHandOffFiles(directory, appName, appFolder, parentFolder);
    close(directory);
    if (result == noErr) result = OpenInstallerPackage();
  } else {
    close(directory);
  }
  return result;
}
