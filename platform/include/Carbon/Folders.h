// Folder Manager: the well-known folders of a domain.
#pragma once

#include <Carbon/Files.h>
#include <MacTypes.h>

enum {
  kOnSystemDisk = -32768,
  kSystemDomain = -32766,
  kLocalDomain = -32765,
  kNetworkDomain = -32764,
  kUserDomain = -32763,
};

enum {
  kApplicationsFolderType = 'apps',
  kTemporaryFolderType = 'temp',
};

enum {
  kDontCreateFolder = false,
  kCreateFolder = true,
};

// The local (and system-disk) Applications folder is TOOLBOX_APPLICATIONS when
// set, else /Applications where it exists, else /opt; it is never created. The
// user's is ~/Applications, made when createFolder asks for it. The temporary
// folder is TMPDIR, else /tmp. A folder that is missing answers fnfErr; an
// unknown domain or type answers fnfErr too.
OSErr FindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder,
                 FSVolumeRefNum* foundVRefNum, SInt32* foundDirID);
