// Basic types shared by every manager of the toolbox.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;

typedef unsigned char Boolean;
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef const unsigned char* ConstStr255Param;
typedef unsigned char* StringPtr;
typedef char* Ptr;
typedef Ptr* Handle;
typedef long Size;
typedef SInt16 ResID;
typedef UInt16 UniChar;
typedef UInt32 ItemCount;
typedef UInt32 OptionBits;
typedef SInt32 ComponentResult;

enum { noErr = 0 };
enum {
  paramErr = -50,
  memFullErr = -108,
  userCanceledErr = -128,
  fnfErr = -43,
  dirNFErr = -120,
  nsvErr = -35,
  ioErr = -36,
  permErr = -54,
  wPrErr = -44,
  vLckdErr = -46,
  afpAccessDenied = -5000,
  unimpErr = -4,
  invalidComponentID = -3000,
  errAEDescNotFound = -1701,
  errAECoercionFail = -1700,
  errAEWrongDataType = -1703,
  procNotFound = -600,
  gestaltUndefSelectorErr = -5551,
};

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct Point {
  short v;
  short h;
};

struct Rect {
  short top;
  short left;
  short bottom;
  short right;
};
