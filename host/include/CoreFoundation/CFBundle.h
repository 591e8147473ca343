// Bundles: a folder X.app/Contents/ with Info.plist, MacOS/ and Resources/.
#pragma once

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

typedef struct __CFBundle* CFBundleRef;

CFTypeID CFBundleGetTypeID();

// The bundle whose Contents/MacOS/ holds the running executable; null when
// the executable lies in no bundle. Not to be released.
CFBundleRef CFBundleGetMainBundle();
// Null when the URL names no folder.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// CFBundleVersion packed as the toolbox packs versions; 0 when it has no such form.
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);
// The whole Info.plist, owned by the bundle; null when it has none.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// The value of a key of Info.plist, owned by the bundle; null when absent.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// A resource by its exact file name, looked for in the chosen language's
// folder first, then in Resources/ itself; null when there is none.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);
// The text of key in the table (Localizable when tableName is null), else
// value, else the key itself.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// Contents/PlugIns/, the folder of the bundle's loadable modules; it may not exist.
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
// The bundle's package type and creator (CFBundlePackageType and
// CFBundleSignature, else its PkgInfo, else '????'); either output may be null.
void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType, UInt32* packageCreator);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
