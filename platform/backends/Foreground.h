// Starting the front end that shows the program: before main for the
// updater (StartAtLoad.cpp), on TransformProcessType for a program that
// starts without one (the installer).
#pragma once

#include <string>

// The backend from the settings, and the headless transcript's last lines at
// the end of the process. False, with why, when none can start.
bool StartForeground(std::string* why);
// Whether a backend was started that way.
bool ForegroundStarted();
// The program's name, to start its messages with: "Update", "Installer".
std::string ProgramName();
