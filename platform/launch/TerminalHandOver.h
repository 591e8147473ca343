// Handing the terminal from one program to another it started: the started
// program takes the terminal only once the first has given it up, which the
// end of a pipe tells it. The read end's number reaches it in the setting
// TOOLBOX_TERMINAL_WAIT_FD.
#pragma once

#include <string>

inline constexpr const char* kTerminalWaitSetting = "TOOLBOX_TERMINAL_WAIT_FD";

// The starting side: a pipe whose write end (closed on exec) this process
// keeps until it gives the terminal up, and whose read end (inherited) the
// started program gets. False when no pipe can be made.
bool MakeTerminalHandOver(int* keep, int* give);

// The started side, once as the backend starts: the setting is taken out of
// the environment, so that no program started from here sees it, and the
// descriptor is kept from them. A setting that names no pipe is ignored.
void TakeTerminalHandOverSetting();
// Blocks until the program that started this one has given the terminal up
// (at once when none said it would); the first call only.
void WaitForTerminalHandOver();
