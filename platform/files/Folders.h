// The Applications folders, for Launch Services as well as FindFolder.
#pragma once

#include <MacTypes.h>

#include <string>

// The local Applications folder's path (TOOLBOX_APPLICATIONS, else
// /Applications where it exists, else /opt), absolute; it may not exist.
std::string LocalApplicationsPath();
// The user's home folder (HOME, else the password entry's), absolute; empty
// when there is none.
std::string HomeFolderPath();
// ~/Applications; empty when there is no home folder.
std::string UserApplicationsPath();
