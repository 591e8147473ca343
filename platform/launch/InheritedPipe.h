// A pipe between this process and a program it starts: one end kept here
// (closed on exec), the other inherited by the program, whose number reaches
// it in a setting of its environment.
#pragma once

// Makes the pipe: `keep` is this process's end, `give` the program's copy of
// the other, without close-on-exec and away from the standard descriptors.
// The program reads from its end when `programWrites` is false. False when
// no pipe can be made.
bool MakeInheritedPipe(bool programWrites, int* keep, int* give);

// The started side: the pipe that the setting names, taken out of the
// environment (so that no program started from here sees it) and kept from
// those programs; -1 when it is not set or names no pipe.
int TakeInheritedPipe(const char* setting);
