// Launch Services: finding applications, opening documents.
#pragma once

#include <Carbon/Files.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <MacTypes.h>

typedef OptionBits LSRolesMask;

enum {
  kLSRolesNone = 0x00000001,
  kLSRolesViewer = 0x00000002,
  kLSRolesEditor = 0x00000004,
  kLSRolesShell = 0x00000008,
  kLSRolesAll = 0xFFFFFFFF,
};

enum {
  kLSUnknownType = 0,
  kLSUnknownCreator = 0,
};

inline constexpr OSStatus kLSApplicationNotFoundErr = -10814;

// The applications known are the .app bundles in the local Applications folder
// (as FindFolder has it) and in ~/Applications, directly or in a folder there
// (two levels deep, never inside a bundle). Type and creator come from the
// bundle's Info.plist or PkgInfo; kLSUnknownType, kLSUnknownCreator and '????'
// match anything. The extension, with or without its leading '.', must be
// "app" (any case) or null. Roles are not kept and match always. Of several
// matching copies the one whose path is smallest, compared without regard to
// ASCII case (then byte by byte), is chosen, so the answer is stable. Either
// output may be null; a copy whose path has no URL form is passed over when a
// URL is asked for. None: kLSApplicationNotFoundErr.
OSStatus LSGetApplicationForInfo(OSType inType, OSType inCreator, CFStringRef inExtension,
                                 LSRolesMask inRoleMask, FSRef* outAppRef, CFURLRef* outAppURL);

// The application that opens the document the URL names: the first bundle
// whose Info.plist claims the document's extension in CFBundleDocumentTypes
// (CFBundleTypeExtensions, any case), among the platform's own programs (the
// bundles beside the running program's, where the build put them, where an
// install put them) and then the Applications folders' bundles as above. It
// must have its program in Contents/MacOS/. None: kLSApplicationNotFoundErr.
OSStatus LSGetApplicationForURL(CFURLRef inURL, LSRolesMask inRoleMask, FSRef* outAppRef,
                                CFURLRef* outAppURL);

// Offers the document to the backend first (the headless one records it);
// otherwise starts the command in TOOLBOX_OPEN when it is set (words split
// on spaces, the path added as one more argument, no shell), else the
// program of the application that claims the document (as
// LSGetApplicationForURL finds it) with the path as its argument, else
// xdg-open; detached. The application's program is not waited for; an
// opener command (TOOLBOX_OPEN, xdg-open) is, until it ends or a program of
// this platform that it started runs. A program that cannot be started, or
// an opener that ends with a status other than 0, answers
// kLSApplicationNotFoundErr. No launched application is known, so
// outLaunchedURL, when given, is set to null.
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL);
