// The Applications folders, for Launch Services as well as FindFolder.
#pragma once

#include <MacTypes.h>

#include <string>

// The local Applications folder's path (TOOLBOX_APPLICATIONS, else
// /Applications where it exists, else /opt), absolute; it may not exist.
std::string LocalApplicationsPath();
// ~/Applications; empty when there is no home folder.
std::string UserApplicationsPath();
