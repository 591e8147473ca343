// Apple Event descriptors: typed data, and lists of them.
#pragma once

#include <MacTypes.h>

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef struct OpaqueAEDataStorage* AEDataStorage;

struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AEAddressDesc;

enum {
  typeNull = 'null',
  typeWildCard = '****',
  typeAEList = 'list',
  typeAERecord = 'reco',
  typeFSRef = 'fsrf',
  typeFSS = 'fss ',
  typeChar = 'TEXT',
  typeUTF8Text = 'utf8',
};

enum { keyDirectObject = '----' };
inline constexpr OSStatus errAEIllegalIndex = -1719;

// A descriptor holds its own copy of the data until AEDisposeDesc, which
// leaves it as {typeNull, null}. Descriptors are not coerced: asking for
// another type than the one held answers errAECoercionFail.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* theAEDesc);
// Copies at most maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
Size AEGetDescDataSize(const AEDesc* theAEDesc);

// Lists only: isRecord true answers errAEWrongDataType.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList* resultList);
// index 0 or one past the end appends; 1 to the count replaces.
OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr,
               Size dataSize);
OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount);
// Items count from 1: an index past the end (any index of an empty list)
// answers errAEDescNotFound, an index below 1 errAEIllegalIndex.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType,
                  AEKeyword* theAEKeyword, DescType* typeCode, void* dataPtr, Size maximumSize,
                  Size* actualSize);
