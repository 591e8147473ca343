// The front ends' readiness signal: each time a front end starts to wait for
// input, one line "ready" goes to the descriptor named by TOOLBOX_READY_FD,
// so that whatever drives the program (a test in a terminal, a script) waits
// for that rather than for time.
#pragma once

// Takes TOOLBOX_READY_FD once: the descriptor is kept from the programs this
// one starts (close-on-exec, and the setting is removed from the
// environment). Called as the backend starts; harmless again.
void TakeReadySetting();

// The front end starts to wait for input: in its event loop, an alert, the
// choose dialog or its menus.
void ReportWaitingForInput();
