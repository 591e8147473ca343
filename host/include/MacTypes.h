// Basic types shared by every manager of the toolbox.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the fixed-width integers, Pascal strings, handles, status codes and small geometry records
// their classic toolbox names. Integer names rest on the cstdint types, so their widths hold on
// each platform, while Size follows the platform's long. Status codes are zero for success and
// negative for failure.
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
// A Pascal string: byte 0 holds the length and the text follows without needing a NUL, so 256
// bytes hold up to 255 characters.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef const unsigned char* ConstStr255Param;
typedef unsigned char* StringPtr;
typedef char* Ptr;
// A pointer to a pointer, so reaching the data takes two dereferences.
typedef Ptr* Handle;
typedef long Size;
typedef SInt16 ResID;
typedef UInt16 UniChar;
typedef UInt32 ItemCount;
typedef UInt32 OptionBits;
typedef SInt32 ComponentResult;

// These constants are 32 bits wide, yet each value also fits the 16-bit OSErr.
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus memFullErr = -108;
inline constexpr OSStatus userCanceledErr = -128;
inline constexpr OSStatus fnfErr = -43;
inline constexpr OSStatus dirNFErr = -120;
inline constexpr OSStatus nsvErr = -35;
inline constexpr OSStatus ioErr = -36;
inline constexpr OSStatus permErr = -54;
inline constexpr OSStatus wPrErr = -44;
inline constexpr OSStatus vLckdErr = -46;
inline constexpr OSStatus afpAccessDenied = -5000;
inline constexpr OSStatus unimpErr = -4;
inline constexpr OSStatus invalidComponentID = -3000;
inline constexpr OSStatus errAEDescNotFound = -1701;
inline constexpr OSStatus errAECoercionFail = -1700;
inline constexpr OSStatus errAEWrongDataType = -1703;
inline constexpr OSStatus procNotFound = -600;
inline constexpr OSStatus gestaltUndefSelectorErr = -5551;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Vertical comes first, so {10, 20} means v 10 and h 20.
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
