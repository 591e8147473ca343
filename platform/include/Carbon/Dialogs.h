// Standard alerts.
#pragma once

#include <Carbon/CarbonEvents.h>

typedef struct OpaqueDialogPtr* DialogRef;
typedef SInt16 AlertType;
typedef SInt16 DialogItemIndex;
typedef Boolean (*ModalFilterProcPtr)(DialogRef dialog, void* event, DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

enum {
  kAlertStopAlert = 0,
  kAlertNoteAlert = 1,
  kAlertCautionAlert = 2,
  kAlertPlainAlert = 3,
};

enum {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
  kAlertStdAlertHelpButton = 4,
};

enum { kStdCFStringAlertVersionOne = 1 };

// Button texts that ask for the platform's own wording.
#define kAlertDefaultOKText (reinterpret_cast<CFStringRef>(-1L))
#define kAlertDefaultCancelText (reinterpret_cast<CFStringRef>(-1L))
#define kAlertDefaultOtherText (reinterpret_cast<CFStringRef>(-1L))

struct AlertStdCFStringAlertParamRec {
  UInt32 version;
  Boolean movable;
  Boolean helpButton;
  CFStringRef defaultText;
  CFStringRef cancelText;
  CFStringRef otherText;
  SInt16 defaultButton;
  SInt16 cancelButton;
  UInt16 position;
  OptionBits flags;
};

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);
// Without a parameter record the alert has the one button "OK".
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Shows the alert modally and disposes it when a button dismisses it.
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);
