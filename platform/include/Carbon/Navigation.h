// Navigation Services: the choose dialog, with the program's item filter.
#pragma once

#include <Carbon/AEDataModel.h>
#include <Carbon/CarbonEvents.h>
#include <Carbon/Files.h>
#include <Carbon/MacMemory.h>

typedef struct __NavDialog* NavDialogRef;
typedef UInt32 NavDialogOptionFlags;
typedef SInt16 NavFilterModes;
typedef UInt32 NavUserAction;
typedef SInt32 NavCustomControlMessage;
typedef UInt32 WindowModality;
typedef Handle NavTypeListHandle;

enum {
  kNavDefaultNavDlogOptions = 0x000000E4,
  kNavNoTypePopup = 0x00000001,
  kNavDontAutoTranslate = 0x00000002,
  kNavDontAddTranslateItems = 0x00000004,
  kNavAllowStationery = 0x00000010,
  kNavAllowPreviews = 0x00000020,
  kNavAllowMultipleFiles = 0x00000080,
  kNavAllowInvisibleFiles = 0x00000100,
  kNavDontResolveAliases = 0x00000200,
  kNavSelectDefaultLocation = 0x00000400,
  kNavSelectAllReadableItem = 0x00000800,
  kNavSupportPackages = 0x00001000,
  kNavAllowOpenPackages = 0x00002000,
};

enum {
  kNavUserActionNone = 0,
  kNavUserActionCancel = 1,
  kNavUserActionOpen = 2,
  kNavUserActionChoose = 9,
};

enum { kNavCtlSetLocation = 8 };

enum { kNavFilteringBrowserList = 0 };

enum { kWindowModalityNone = 0, kWindowModalityAppModal = 2 };

inline constexpr OSStatus kNavInvalidSystemConfigErr = -5696;
inline constexpr OSStatus kNavInvalidCustomControlMessageErr = -5698;

struct NavDialogCreationOptions {
  UInt16 version;
  NavDialogOptionFlags optionFlags;
  Point location;
  CFStringRef clientName;
  CFStringRef windowTitle;
  CFStringRef actionButtonLabel;
  CFStringRef cancelButtonLabel;
  CFStringRef saveFileName;
  CFStringRef message;
  UInt32 preferenceKey;
  const void* popupExtension;
  WindowModality modality;
  WindowRef parentWindow;
  char reserved[16];
};

// What the filter learns of one listed item. A package (an application
// bundle among them) is a folder with its package type and creator; a plain
// folder has '????' for both.
struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
  Boolean visible;
  UInt32 creationDate;
  UInt32 modificationDate;
  union {
    struct {
      Boolean locked;
      Boolean resourceOpen;
      Boolean dataOpen;
      Boolean reserved1;
      UInt32 dataSize;
      UInt32 resourceSize;
      OSType fileType;
      OSType fileCreator;
    } fileInfo;
    struct {
      Boolean shareable;
      Boolean sharePoint;
      Boolean mounted;
      Boolean readable;
      Boolean writeable;
      Boolean reserved2;
      UInt32 numberOfFiles;
      OSType folderType;
      OSType folderCreator;
    } folderInfo;
  } fileAndFolder;
};

struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;  // one 'fsrf' descriptor for each chosen item
  SInt16 keyScript;
  Handle fileTranslation;
  UInt32 reserved1;
  CFStringRef saveFileName;
  Boolean saveFileExtensionHidden;
  UInt8 reserved2;
  char reserved[225];
};

typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* theItem, void* info, void* callBackUD,
                                          NavFilterModes filterMode);
typedef NavObjectFilterProcPtr NavObjectFilterUPP;
typedef void (*NavEventProcPtr)(SInt32 callBackSelector, void* callBackParms, void* callBackUD);
typedef NavEventProcPtr NavEventUPP;
typedef Boolean (*NavPreviewProcPtr)(void* callBackParms, void* callBackUD);
typedef NavPreviewProcPtr NavPreviewUPP;

NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc);
void DisposeNavObjectFilterUPP(NavObjectFilterUPP upp);

// The defaults allow several items to be chosen.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions,
                                   NavTypeListHandle inTypeList, NavEventUPP inEventProc,
                                   NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc,
                                   void* inClientData, NavDialogRef* outDialog);
// kNavCtlSetLocation takes an AEDesc* of type 'fss ' or 'fsrf': the folder
// the dialog opens at (an item: its folder, with the item selected).
OSErr NavCustomControl(NavDialogRef inDialog, NavCustomControlMessage inSelector, void* ioParms);
// Runs the dialog modally until the user chooses or cancels.
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
OSErr NavDisposeReply(NavReplyRecord* reply);
void NavDialogDispose(NavDialogRef inDialog);
