// Navigation Services: the choose dialog's creation, options, run and reply.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Counters.h"
#include "Faults.h"
#include "nav/ChooseSession.h"
#include "nav/NavDialogModel.h"
#include "toolbox/Backend.h"

// Carries a choose dialog from its creation to its reply. The options and the filter are copied
// into the dialog's browser at creation, NavCustomControl may then set where it starts, and
// NavDialogRun lists that folder and hands a session to the backend. The run leaves its outcome in
// the browser as an action and selected indexes, which NavDialogGetReply turns into file
// references, so a reply can be had only after a run that ended in Choose. The dialog and the
// reply are released separately, by NavDialogDispose and NavDisposeReply.
static std::string Text(CFStringRef string) {
  const char* text =
      string == nullptr ? nullptr : CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text == nullptr ? std::string() : std::string(text);
}

// The UPP is the function pointer itself: nothing is allocated, so disposing of it has nothing to
// release.
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc) {
  return proc;
}

void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
  if (outOptions == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("NavGetDefaultDialogCreationOptions")) return status;
  // Fields not set below, the message among them, read as zero or null; Text turns a null message
  // into an empty string.
  std::memset(outOptions, 0, sizeof *outOptions);
  outOptions->optionFlags = kNavDefaultNavDlogOptions | kNavAllowMultipleFiles;
  outOptions->location = Point{-1, -1};
  outOptions->modality = kWindowModalityAppModal;
  return noErr;
}

OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle,
                                   NavEventUPP, NavPreviewUPP, NavObjectFilterUPP inFilterProc,
                                   void* inClientData, NavDialogRef* outDialog) {
  if (outDialog == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("NavCreateChooseFileDialog")) return status;
  auto* dialog = new __NavDialog;
  if (inOptions != nullptr) {
    dialog->options = *inOptions;
  } else {
    NavGetDefaultDialogCreationOptions(&dialog->options);
  }
  NavDialogOptionFlags flags = dialog->options.optionFlags;
  NavBrowser& browser = dialog->browser;
  browser.message = Text(dialog->options.message);
  browser.allowMultiple = (flags & kNavAllowMultipleFiles) != 0;
  browser.supportPackages = (flags & kNavSupportPackages) != 0;
  browser.selectDefaultLocation = (flags & kNavSelectDefaultLocation) != 0;
  // May be null: the browser then lists a folder without asking about its items.
  browser.filter = inFilterProc;
  browser.clientData = inClientData;
  // Balanced by the -1 in NavDialogDispose.
  CounterAdd("dialogs", 1);
  *outDialog = dialog;
  return noErr;
}

// The path a location descriptor names: 'fss ' or 'fsrf'.
static OSErr LocationPath(const AEDesc* descriptor, std::string* path) {
  FSRef reference;
  if (descriptor->descriptorType == typeFSS) {
    FSSpec fsSpec;
    // The size must match exactly before the bytes are copied, or part of the record would stay
    // unset. Both descriptor types end up as an FSRef, so one call below makes the path.
    if (AEGetDescDataSize(descriptor) != sizeof fsSpec) return paramErr;
    if (OSErr error = AEGetDescData(descriptor, &fsSpec, sizeof fsSpec)) return error;
    if (OSErr error = FSpMakeFSRef(&fsSpec, &reference)) return error;
  } else if (descriptor->descriptorType == typeFSRef) {
    if (AEGetDescDataSize(descriptor) != sizeof reference) return paramErr;
    if (OSErr error = AEGetDescData(descriptor, &reference, sizeof reference)) return error;
  } else {
    return paramErr;
  }
  UInt8 buffer[4096];
  if (FSRefMakePath(&reference, buffer, sizeof buffer) != noErr) return fnfErr;
  *path = reinterpret_cast<const char*>(buffer);
  return noErr;
}

OSErr NavCustomControl(NavDialogRef inDialog, NavCustomControlMessage inSelector, void* ioParms) {
  if (inDialog == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("NavCustomControl")) return static_cast<OSErr>(status);
  if (inSelector != kNavCtlSetLocation)
    return static_cast<OSErr>(kNavInvalidCustomControlMessageErr);
  if (ioParms == nullptr) return paramErr;
  std::string path;
  if (OSErr error = LocationPath(static_cast<const AEDesc*>(ioParms), &path)) return error;
  NavBrowser& browser = inDialog->browser;
  // Reached only once the descriptor has given a path, so a failed call keeps the location set
  // before. Whether the folder can be listed is found out in NavDialogRun.
  browser.startFolder = path;
  browser.startSelection = browser.selectDefaultLocation ? path : std::string();
  inDialog->locationSet = true;
  return noErr;
}

OSStatus NavDialogRun(NavDialogRef inDialog) {
  if (inDialog == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("NavDialogRun")) return status;
  NavBrowser& browser = inDialog->browser;
  // A dialog may be run again; an action left from the last run would make the new session look
  // done at once.
  browser.action = kNavUserActionNone;
  const char* home = std::getenv("HOME");
  // Tries the set location, then HOME, then the root; fnfErr here stands for "nothing listed yet"
  // when no location was set. The run fails only if the root cannot be listed either.
  OSStatus listed = inDialog->locationSet ? browser.GoTo(browser.startFolder) : fnfErr;
  if (listed != noErr && home != nullptr) listed = browser.GoTo(home);
  if (listed != noErr) listed = browser.GoTo("/");
  if (listed != noErr) return listed;
  // Made after the listing, because the session places its cursor among items already listed.
  ChooseSession session(browser);
  OSStatus status = CurrentBackend().RunChooseSession(session);
  // A backend that returns without a decision counts as a cancel, which clears the selection too.
  if (status == noErr && !browser.Done()) browser.Cancel();
  return status;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
  if (inDialog == nullptr) return kNavUserActionNone;
  return inDialog->browser.action;
}

OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply) {
  if (inDialog == nullptr || outReply == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("NavDialogGetReply")) return status;
  const NavBrowser& browser = inDialog->browser;
  if (browser.action != kNavUserActionChoose) return paramErr;
  AEDescList selection{typeNull, nullptr};
  if (OSErr error = AECreateList(nullptr, 0, false, &selection)) return error;
  SInt32 index = 0;
  for (size_t chosen : browser.selection) {
    FSRef reference;
    std::string path = browser.PathOf(chosen);
    // An item that no longer yields a reference is left out. The index grows only for items that
    // are added, so positions have no gaps: of three chosen with the second gone, the others get 1
    // and 2.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &reference, nullptr) != noErr)
      continue;
    AEPutPtr(&selection, ++index, typeFSRef, &reference, sizeof reference);
  }
  outReply->version = 0;
  outReply->validRecord = true;
  // The list now belongs to the reply, and the caller releases it through NavDisposeReply.
  outReply->selection = selection;
  return noErr;
}

OSErr NavDisposeReply(NavReplyRecord* reply) {
  if (reply == nullptr) return paramErr;
  OSErr error = AEDisposeDesc(&reply->selection);
  // Marked invalid even when disposing of the list reports an error.
  reply->validRecord = false;
  return error;
}

void NavDialogDispose(NavDialogRef inDialog) {
  if (inDialog == nullptr) return;
  CounterAdd("dialogs", -1);
  delete inDialog;
}
