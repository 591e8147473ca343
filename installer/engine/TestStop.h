// A hook for the tests of interrupted installs: INSTALLER_TEST_STOP_AT=NAME
// or NAME:N kills the process (SIGKILL, as kill -9 does) the Nth time it
// passes the named point. And for the tests of what a window shows while it
// installs: INSTALLER_TEST_PAUSE_AT=NAME[,NAME...] stops the process
// (SIGSTOP) each time it passes one of the points, until it is continued.
// Without the settings nothing happens.
#pragma once

void TestStopPoint(const char* name);
