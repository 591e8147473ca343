// Windows.
#pragma once

#include <Carbon/CarbonEvents.h>

// Windows are handled through an opaque WindowRef: shown, hidden, selected, given a title and
// properties, and finally disposed. The title, property, scope and bounds calls answer an OSStatus
// and hand results back through pointers. No WindowRef may be used after DisposeWindow has freed
// it.
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
typedef UInt32 WindowActivationScope;
typedef UInt32 WindowAttributes;
typedef UInt32 WindowClass;

enum {
  kWindowActivationScopeNone = 0,
  kWindowActivationScopeIndependent = 1,
  kWindowActivationScopeAll = 2,
};

enum {
  kDocumentWindowClass = 6,
  kMovableModalWindowClass = 4,
};

// Each attribute is a single bit, so they combine with OR: close box with resizable is 1 + 16 =
// 17.
enum {
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowStandardHandlerAttribute = 1u << 25,
};

inline constexpr OSStatus errWindowPropertyNotFound = -5604;
inline constexpr OSStatus errInvalidWindowRef = -5600;
inline constexpr OSStatus errWindowDoesNotHaveProxy = -5602;

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// Sends the dispose event to the window's handlers, then frees the window.
void DisposeWindow(WindowRef window);
void SelectWindow(WindowRef window);
// The frontmost visible document window, or null.
WindowRef ActiveNonFloatingWindow();
WindowRef FrontWindow();
OSStatus GetWindowActivationScope(WindowRef window, WindowActivationScope* outScope);
OSStatus SetWindowActivationScope(WindowRef window, WindowActivationScope scope);
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, UInt32 size,
                           const void* buffer);
// Creator and tag together name the property, so both must match those given to SetWindowProperty.
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                           UInt32 bufferSize, UInt32* actualSize, void* buffer);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// By the Core Foundation Copy rule the caller owns the string and must CFRelease it.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
OSStatus GetWindowBounds(WindowRef window, UInt32 regionCode, Rect* outBounds);
