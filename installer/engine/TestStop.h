// The points of the engine where the tests of interrupted and contested
// installs act. In the installer users get, passing one does nothing; the
// testing copy (testing/Installer.app, built for the tests alone) reads:
//   INSTALLER_TEST_STOP_AT=NAME or NAME:N   kills the process (SIGKILL, as
//       kill -9 does) the Nth time it passes the point NAME;
//   INSTALLER_TEST_PAUSE_AT=NAME and INSTALLER_TEST_PAUSE_FD=N   the first
//       time it passes the point NAME, writes "paused NAME\n" to the socket
//       N and waits until the test answers with a byte or closes it;
//   INSTALLER_TEST_FREEZE_AT=NAME[,NAME...]   stops the process (SIGSTOP)
//       each time it passes one of the points, until it is continued;
//   INSTALLER_TEST_EXCHANGE_LIMIT=N   the most entries a game may have for
//       its update to be applied by exchanging the whole tree.
#pragma once

void TestStopPoint(const char* name);

// The descriptor the pauses are told through, or -1: a process the engine
// starts keeps it open.
int TestStopDescriptor();

// The testing copy's INSTALLER_TEST_EXCHANGE_LIMIT where it is set;
// `otherwise` in the installer users get.
long TestExchangeLimit(long otherwise);
