// Carbon events: targets, handlers, parameters and the application event loop.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueControlRef* ControlRef;
typedef struct OpaqueMenuRef* MenuRef;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef OSType EventParamName;
typedef OSType EventParamType;
typedef double EventTime;
typedef UInt32 EventAttributes;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
};

#define GetEventTypeCount(list) (sizeof(list) / sizeof(EventTypeSpec))

// The command record carried by command events.
struct HICommandExtended {
  UInt32 attributes;
  UInt32 commandID;
  union {
    ControlRef control;
    WindowRef window;
    struct {
      MenuRef menuRef;
      MenuItemIndex menuItemIndex;
    } menu;
  } source;
};
typedef HICommandExtended HICommand;

inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventKindIncorrectErr = -9869;
inline constexpr OSStatus eventInternalErr = -9868;
inline constexpr OSStatus eventClassIncorrectErr = -9864;
inline constexpr OSStatus eventHandlerAlreadyInstalledErr = -9879;
inline constexpr OSStatus eventLoopTimedOutErr = -9875;
inline constexpr OSStatus eventLoopQuitErr = -9876;

typedef EventTime EventTimeout;
inline constexpr EventTimeout kEventDurationNoWait = 0.0;
inline constexpr EventTimeout kEventDurationForever = -1.0;

enum {
  kEventClassCommand = 'cmds',
  kEventClassWindow = 'wind',
  kEventClassControl = 'cntl',
  kEventClassApplication = 'appl',
  kEventClassMenu = 'menu',
};

enum {
  kEventCommandProcess = 1,
  kEventCommandUpdateStatus = 2,
};

enum {
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,
  kEventWindowClosed = 73,
  kEventWindowGetIdealSize = 80,
  kEventWindowGetMinimumSize = 81,
  kEventWindowGetMaximumSize = 82,
  kEventWindowDispose = 1005,
};

enum { kEventControlHit = 1 };

enum {
  kWindowBoundsChangeUserDrag = 1 << 0,
  kWindowBoundsChangeUserResize = 1 << 1,
  kWindowBoundsChangeSizeChanged = 1 << 2,
  kWindowBoundsChangeOriginChanged = 1 << 3,
};

enum {
  kEventParamDirectObject = '----',
  kEventParamAttributes = 'attr',
  kEventParamDimensions = 'dims',
  kEventParamWindowRef = 'wind',
  kEventParamControlRef = 'ctrl',
  kEventParamCurrentBounds = 'crct',
  kEventParamPreviousBounds = 'prct',
};

enum {
  typeUInt32 = 'magn',
  typeSInt32 = 'long',
  typeHICommand = 'hcmd',
  typeQDPoint = 'QDpt',
  typeQDRectangle = 'qdrt',
  typeWindowRef = 'wind',
  typeControlRef = 'ctrl',
  typeCFStringRef = 'cfst',
};

enum {
  kHICommandOK = 'ok  ',
  kHICommandCancel = 'not!',
  kHICommandQuit = 'quit',
  kHICommandNew = 'new ',
  kHICommandClose = 'clos',
  kHICommandAbout = 'abou',
};

enum { kEventAttributeNone = 0 };

enum {
  kHICommandFromMenu = 1u << 0,
  kHICommandFromControl = 1u << 1,
  kHICommandFromWindow = 1u << 2,
};

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
void DisposeEventHandlerUPP(EventHandlerUPP upp);

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes,
                                const EventTypeSpec* list);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes,
                                     const EventTypeSpec* list);
// Safe also for a handler whose target has gone.
OSStatus RemoveEventHandler(EventHandlerRef handler);
// Continues the walk of the current delivery past the calling handler.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);

OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 eventClass, UInt32 eventKind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize,
                           void* outData);
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

EventTargetRef GetApplicationEventTarget();
EventTargetRef GetWindowEventTarget(WindowRef window);
EventTargetRef GetControlEventTarget(ControlRef control);
// The target that gets commands and status requests first: the front
// window's focused control, else the front window, else the application.
EventTargetRef GetUserFocusEventTarget();

// Sends a command-process event along the focus chain.
OSStatus ProcessHICommand(const HICommand* command);

// Dispatches input until QuitApplicationEventLoop; quitting takes effect once
// the event being handled is done.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
// For a program at work on the main thread: with kEventDurationNoWait the
// screen is brought up to date and the input already waiting is dispatched,
// without waiting for more; any other timeout waits for one input. Answers
// eventLoopTimedOutErr, or eventLoopQuitErr once the event loop is quit (or
// no input can come any more).
OSStatus RunCurrentEventLoop(EventTimeout inTimeout);
