// Process Manager: the processes of the system.
#pragma once

#include <Carbon/Files.h>
#include <MacTypes.h>

// {0, kNoProcess}, {0, kSystemProcess} and {0, kCurrentProcess} are the
// toolbox's special numbers; every other process is {1, its process ID}.
struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};
typedef ProcessSerialNumber* ProcessSerialNumberPtr;

enum {
  kNoProcess = 0,
  kSystemProcess = 1,
  kCurrentProcess = 2,
};

struct ProcessInfoRec {
  UInt32 processInfoLength;  // set to sizeof(ProcessInfoRec) by the caller
  StringPtr processName;     // null, or room for a Str255
  ProcessSerialNumber processNumber;
  UInt32 processType;
  OSType processSignature;
  UInt32 processMode;
  Ptr processLocation;
  UInt32 processSize;  // bytes of memory in use
  UInt32 processFreeMem;
  ProcessSerialNumber processLauncher;  // the parent process
  UInt32 processLaunchDate;             // ticks (1/60 s) since the system started
  UInt32 processActiveTime;             // ticks of processor time used
  FSSpecPtr processAppSpec;             // null, or room for an FSSpec
};
typedef ProcessInfoRec* ProcessInfoRecPtr;

// The processes listed are those of the current real user, as the user's
// session holds them. Steps to the next process in ascending order of
// process ID; {0, kNoProcess} starts the walk, which goes through the list as
// it was at that first step. At the end: procNotFound, and the number becomes
// {0, kNoProcess}.
OSErr GetNextProcess(ProcessSerialNumber* psn);
OSErr GetCurrentProcess(ProcessSerialNumber* psn);

// Type and signature are those of the bundle whose Contents/MacOS/ holds the
// process's executable, or, for a script interpreter, its script (links
// resolved); else '????'. The command line's first word is never taken for
// the program. Another user's process: procNotFound.
// The name is the bundle's name without ".app", else the executable's file
// name. processInfoLength below sizeof(ProcessInfoRec): paramErr. A process
// that has gone: procNotFound.
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);

typedef UInt32 ProcessApplicationTransformState;
enum { kProcessTransformToForegroundApplication = 1 };

// A program that starts without a user interface (a command-line tool)
// becomes an application with one: its windows, menus and alerts are shown
// from then on, by the front end its settings choose. Only the current
// process can be changed. When no front end can start, one line on standard
// error says why and the answer is a failure.
OSStatus TransformProcessType(const ProcessSerialNumber* psn,
                              ProcessApplicationTransformState transformState);
