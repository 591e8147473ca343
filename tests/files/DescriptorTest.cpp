// Apple Event descriptors and lists.
#include <Carbon/AEDataModel.h>
#include <Carbon/Files.h>

#include <cstring>

#include "files/FileTests.h"

namespace {

using DescriptorTest = PlatformTest;

// Checks what Apple Event descriptors and lists hold, and who owns it. The tests make a descriptor
// or a list, read its data back and dispose of it, and here a counter shows that the storage was
// given back. Others try list indexes and types, null descriptors, an injected failure, and copies
// whose storage was already disposed of. A refused call must give its own error and leave other
// descriptors as they were.
TEST_F(DescriptorTest, CreateReadDispose) {
  FSSpec fileSpec{};
  fileSpec.vRefNum = -100;
  fileSpec.parID = 42;
  fileSpec.name[0] = 3;
  std::memcpy(fileSpec.name + 1, "App", 3);
  // Later counts are compared with this one, so descriptors still alive from elsewhere do not
  // disturb the test.
  long before = CounterGet("descriptors");
  AEDesc desc = {typeNull, nullptr};
  ASSERT_EQ(AECreateDesc(typeFSS, &fileSpec, sizeof fileSpec, &desc), noErr);
  EXPECT_EQ(CounterGet("descriptors"), before + 1);
  EXPECT_EQ(desc.descriptorType, static_cast<DescType>(typeFSS));
  // 2 bytes of volume number, 4 of folder ID and 64 of name.
  EXPECT_EQ(AEGetDescDataSize(&desc), 70);
  fileSpec.parID = 0;  // the descriptor holds its own copy
  FSSpec back{};
  ASSERT_EQ(AEGetDescData(&desc, &back, sizeof back), noErr);
  EXPECT_EQ(+back.parID, 42);
  EXPECT_EQ(back.name[0], 3);
  // A smaller buffer gets what fits.
  SInt16 volume = 0;
  // Just the first 2 bytes fit, and these are vRefNum, so -100 comes back. A short buffer is no
  // error.
  ASSERT_EQ(AEGetDescData(&desc, &volume, sizeof volume), noErr);
  EXPECT_EQ(volume, -100);

  ASSERT_EQ(AEDisposeDesc(&desc), noErr);
  EXPECT_EQ(desc.descriptorType, static_cast<DescType>(typeNull));
  EXPECT_EQ(desc.dataHandle, nullptr);
  EXPECT_EQ(CounterGet("descriptors"), before);
  EXPECT_EQ(AEDisposeDesc(&desc), noErr);  // a null descriptor: nothing to do
}

TEST_F(DescriptorTest, NullDescriptorHoldsNothing) {
  AEDesc desc;
  ASSERT_EQ(AECreateDesc(typeNull, nullptr, 0, &desc), noErr);
  EXPECT_EQ(desc.dataHandle, nullptr);
  EXPECT_EQ(AEGetDescDataSize(&desc), 0);
  // A size of 70 without any data is refused, and the descriptor must come out null.
  EXPECT_EQ(AECreateDesc(typeFSS, nullptr, 70, &desc), paramErr);
  EXPECT_EQ(desc.descriptorType, static_cast<DescType>(typeNull));
}

TEST_F(DescriptorTest, ListWithOneFileReference) {
  Scratch scratch;
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(scratch.path().c_str()), &ref, nullptr),
            noErr);
  AEDescList list;
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  // Index 0 adds the item at the end of the list; reading counts from 1.
  ASSERT_EQ(AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref), noErr);
  SInt32 count = 0;
  ASSERT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 1);

  // The exact type and the wildcard must give the same item, and actualType tells the type stored,
  // not the one asked for.
  for (DescType wanted : {DescType{typeFSRef}, DescType{typeWildCard}}) {
    FSRef back{};
    AEKeyword keyword;
    DescType actualType = 0;
    Size actualSize = 0;
    ASSERT_EQ(AEGetNthPtr(&list, 1, wanted, &keyword, &actualType, &back, sizeof back, &actualSize),
              noErr);
    EXPECT_EQ(actualType, static_cast<DescType>(typeFSRef));
    EXPECT_EQ(actualSize, 80);
    EXPECT_EQ(std::memcmp(&back, &ref, sizeof ref), 0);
  }

  // The list holds one item. So 2 is past its end, 0 and -1 are no indexes at all, and asking for
  // the stored FSRef as an FSSpec needs a conversion that is refused.
  struct Case {
    SInt32 index;
    DescType type;
    OSErr expected;
  } cases[] = {
      {2, typeFSRef, errAEDescNotFound},
      {0, typeFSRef, errAEIllegalIndex},
      {-1, typeFSRef, errAEIllegalIndex},
      {1, typeFSS, errAECoercionFail},
  };
  for (const Case& item : cases) {
    FSRef back;
    EXPECT_EQ(
        AEGetNthPtr(&list, item.index, item.type, nullptr, nullptr, &back, sizeof back, nullptr),
        item.expected)
        << "index " << item.index;
  }
  // Putting at 3 would leave a gap after the single item.
  EXPECT_EQ(AEPutPtr(&list, 3, typeFSRef, &ref, sizeof ref), errAEIllegalIndex);
  ASSERT_EQ(AEDisposeDesc(&list), noErr);
}

TEST_F(DescriptorTest, EmptyListHasNoFirstItem) {
  AEDescList list;
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  FSRef ref;
  OSErr status = AEGetNthPtr(&list, 1, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr);
  // A 16-bit status: widened, it keeps its sign.
  OSStatus widened = status;
  // The value of errAEDescNotFound. Held as an unsigned 16-bit number it would widen to 63835 and
  // no longer match.
  EXPECT_EQ(widened, -1701);
  ASSERT_EQ(AEDisposeDesc(&list), noErr);

  // A reply that was never filled: a null descriptor, not a list.
  AEDescList never = {typeNull, nullptr};
  EXPECT_EQ(AEGetNthPtr(&never, 1, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr),
            errAEWrongDataType);
}

TEST_F(DescriptorTest, DescriptorsNotMadeHereAreRefused) {
  AEDesc desc;
  ASSERT_EQ(AECreateDesc('TEXT', "abc", 3, &desc), noErr);
  // Copies the type and the handle, not the data behind them, so both descriptors share one
  // storage.
  AEDesc copy = desc;
  ASSERT_EQ(AEDisposeDesc(&desc), noErr);
  // The copy's storage has gone: it is refused, not freed a second time.
  EXPECT_EQ(AEDisposeDesc(&copy), paramErr);
  char buffer[4];
  EXPECT_EQ(AEGetDescData(&copy, buffer, sizeof buffer), paramErr);

  // The next descriptor is given the disposed one's storage: the stale copy
  // still neither reads nor frees it.
  for (DescType type : {DescType{'TEXT'}, DescType{typeAEList}}) {
    AEDesc next;
    if (type == typeAEList) {
      ASSERT_EQ(AECreateList(nullptr, 0, false, &next), noErr);
      ASSERT_EQ(AEPutPtr(&next, 0, 'TEXT', "xyz", 3), noErr);
    } else {
      ASSERT_EQ(AECreateDesc(type, "xyz", 3, &next), noErr);
    }
    // The same stale handle under the list type: the list calls must refuse it for the handle,
    // whatever the type field says.
    AEDesc staleList = {typeAEList, copy.dataHandle};
    SInt32 count = -1;
    EXPECT_EQ(AEGetDescData(&copy, buffer, sizeof buffer), paramErr);
    // This call returns a size and no status, so a refused descriptor answers 0.
    EXPECT_EQ(AEGetDescDataSize(&copy), 0);
    EXPECT_EQ(AECountItems(&staleList, &count), errAEWrongDataType);
    EXPECT_EQ(AEPutPtr(&staleList, 0, 'TEXT', "a", 1), errAEWrongDataType);
    EXPECT_EQ(AEDisposeDesc(&copy), paramErr);
    EXPECT_EQ(AEDisposeDesc(&staleList), paramErr);
    // After all the refused calls, the live descriptor must still hold exactly what was put into
    // it.
    if (type == typeAEList) {
      ASSERT_EQ(AECountItems(&next, &count), noErr);
      EXPECT_EQ(count, 1);
    } else {
      ASSERT_EQ(AEGetDescData(&next, buffer, 3), noErr);
      EXPECT_EQ(std::string(buffer, 3), "xyz");
    }
    // This round's descriptor becomes the next round's stale copy, so the second round tries an
    // old 'TEXT' handle while a list is alive.
    copy = next;
    ASSERT_EQ(AEDisposeDesc(&next), noErr);
  }
}

TEST_F(DescriptorTest, CreationFailsByName) {
  FaultInject("AECreateDesc", memFullErr, 1);
  // Starts with a junk type and handle, so the null handle at the end shows that a failed creation
  // overwrites what was there. The address 1 must never be followed.
  AEDesc desc = {'junk', reinterpret_cast<AEDataStorage>(1)};
  EXPECT_EQ(AECreateDesc('TEXT', "a", 1, &desc), memFullErr);
  EXPECT_EQ(desc.dataHandle, nullptr);
}

}  // namespace
