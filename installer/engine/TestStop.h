// A hook for the tests of interrupted installs: INSTALLER_TEST_STOP_AT=NAME
// or NAME:N kills the process (SIGKILL, as kill -9 does) the Nth time it
// passes the named point. Without the setting nothing happens.
#pragma once

void TestStopPoint(const char* name);
