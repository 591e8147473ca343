// Apple Event descriptors. A descriptor's data lives in storage that this
// file owns and counts as "descriptors"; a list is one descriptor that holds
// its items' types and bytes.
#include "files/Descriptors.h"

#include <Carbon/AEDataModel.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "Counters.h"
#include "Faults.h"

struct OpaqueAEDataStorage {
  std::vector<char> bytes;
  std::vector<std::pair<DescType, std::vector<char>>> items;  // lists only
  bool live = false;
  uint32_t generation = 0;  // counts the descriptors this storage has held
};

namespace {

// Every storage this file ever made, by slot. A disposed one is kept for the
// next descriptor rather than freed (the choose dialog makes and disposes one
// for each item it lists). A descriptor's handle is no pointer but its slot
// and the storage's generation when it was made: a stale copy of a disposed
// descriptor, whose storage now holds another, is told apart by the
// generation, and garbage by the slot, and neither is ever followed.
struct Storages {
  std::mutex lock;
  std::vector<OpaqueAEDataStorage*> slots;
  std::vector<uint32_t> spare;  // slots of disposed storages
};

static_assert(sizeof(uintptr_t) >= 8, "a handle holds a slot and a generation");

Storages& TheStorages() {
  static Storages* storages = new Storages;
  return *storages;
}

AEDataStorage HandleFor(uint32_t slot, uint32_t generation) {
  return reinterpret_cast<AEDataStorage>((static_cast<uintptr_t>(slot) + 1) << 32 | generation);
}

// The data of the item being listed on this thread, in a slot no table
// storage ever has: one file reference at a time, held in place, so that
// making, reading and ending it takes no table, lock or allocation.
constexpr uint32_t kListedSlot = 0xFFFFFFFE;
constexpr Size kListedMaxSize = 80;  // a file reference
struct ListedData {
  bool live = false;
  uint32_t generation = 0;
  Size size = 0;
  alignas(8) char bytes[kListedMaxSize];
};
thread_local ListedData tListed;

bool IsListedHandle(AEDataStorage handle) {
  return (reinterpret_cast<uintptr_t>(handle) >> 32) == static_cast<uintptr_t>(kListedSlot) + 1;
}

// The listed item's data when a listed handle names it as it is now; null
// when the handle is stale.
const ListedData* LiveListed(AEDataStorage handle) {
  uint32_t generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
  return tListed.live && tListed.generation == generation ? &tListed : nullptr;
}

// The live storage a handle names, or null; needs the lock held.
OpaqueAEDataStorage* Resolve(Storages& storages, AEDataStorage handle) {
  if (IsListedHandle(handle)) return nullptr;
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  uintptr_t slot = (value >> 32) - 1;
  if (value >> 32 == 0 || slot >= storages.slots.size()) return nullptr;
  OpaqueAEDataStorage* storage = storages.slots[slot];
  if (!storage->live || storage->generation != static_cast<uint32_t>(value)) return nullptr;
  return storage;
}

// The live table storage a handle names, or null (also for a listed item's).
OpaqueAEDataStorage* LiveStorage(AEDataStorage handle) {
  if (IsListedHandle(handle)) return nullptr;
  Storages& storages = TheStorages();
  std::lock_guard<std::mutex> guard(storages.lock);
  return Resolve(storages, handle);
}

// A handle to fresh storage; null when memory runs out.
AEDataStorage NewStorage() {
  try {
    Storages& storages = TheStorages();
    std::lock_guard<std::mutex> guard(storages.lock);
    uint32_t slot;
    if (!storages.spare.empty()) {
      slot = storages.spare.back();
      storages.spare.pop_back();
    } else {
      if (storages.slots.size() >= 0x7FFFFFFF) return nullptr;
      storages.slots.reserve(storages.slots.size() + 1);
      slot = static_cast<uint32_t>(storages.slots.size());
      storages.slots.push_back(new OpaqueAEDataStorage);
    }
    OpaqueAEDataStorage* storage = storages.slots[slot];
    storage->live = true;
    ++storage->generation;
    CounterAdd("descriptors", 1);
    return HandleFor(slot, storage->generation);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// False for a handle that names no live storage.
bool DisposeStorage(AEDataStorage handle) {
  if (IsListedHandle(handle)) {
    if (LiveListed(handle) == nullptr) return false;
    tListed.live = false;
    return true;
  }
  Storages& storages = TheStorages();
  std::lock_guard<std::mutex> guard(storages.lock);
  OpaqueAEDataStorage* storage = Resolve(storages, handle);
  if (storage == nullptr) return false;
  storage->live = false;
  storage->bytes.clear();
  storage->items.clear();
  CounterAdd("descriptors", -1);
  uint32_t slot = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(handle) >> 32) - 1);
  try {
    storages.spare.push_back(slot);
  } catch (const std::bad_alloc&) {
    // The slot is not reused; its storage stays, dead, in the table.
  }
  return true;
}

// The descriptor's storage if it has live storage; null otherwise.
OpaqueAEDataStorage* StorageOf(const AEDesc* desc) {
  if (desc == nullptr || desc->dataHandle == nullptr) return nullptr;
  return LiveStorage(desc->dataHandle);
}

// The list's storage, or null for anything that is no live list.
OpaqueAEDataStorage* ListStorage(const AEDesc* desc) {
  if (desc == nullptr || desc->descriptorType != typeAEList) return nullptr;
  return StorageOf(desc);
}

// What every new descriptor first does: the result set to the null
// descriptor, the injected failure and the data checked.
OSErr BeginDescriptor(const void* dataPtr, Size dataSize, AEDesc* result) {
  if (result == nullptr) return paramErr;
  result->descriptorType = typeNull;
  result->dataHandle = nullptr;
  if (OSStatus s = FaultCheck("AECreateDesc")) return static_cast<OSErr>(s);
  if (dataSize < 0 || (dataSize > 0 && dataPtr == nullptr)) return paramErr;
  return noErr;
}

}  // namespace

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (OSErr error = BeginDescriptor(dataPtr, dataSize, result)) return error;
  if (typeCode == typeNull) return noErr;
  AEDataStorage handle = NewStorage();
  if (handle == nullptr) return memFullErr;
  try {
    const char* bytes = static_cast<const char*>(dataPtr);
    LiveStorage(handle)->bytes.assign(bytes, bytes + dataSize);
  } catch (const std::bad_alloc&) {
    DisposeStorage(handle);
    return memFullErr;
  }
  result->descriptorType = typeCode;
  result->dataHandle = handle;
  return noErr;
}

OSErr AEMakeListedDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (OSErr error = BeginDescriptor(dataPtr, dataSize, result)) return error;
  if (dataSize > kListedMaxSize || typeCode == typeAEList) return paramErr;
  if (dataSize > 0) std::memcpy(tListed.bytes, dataPtr, static_cast<size_t>(dataSize));
  tListed.size = dataSize;
  tListed.live = true;
  ++tListed.generation;
  result->descriptorType = typeCode;
  result->dataHandle = HandleFor(kListedSlot, tListed.generation);
  return noErr;
}

void AEEndListedDesc() {
  tListed.live = false;
  ++tListed.generation;
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
  if (OSStatus s = FaultCheck("AEDisposeDesc")) return static_cast<OSErr>(s);
  if (theAEDesc == nullptr) return paramErr;
  if (theAEDesc->dataHandle != nullptr && !DisposeStorage(theAEDesc->dataHandle)) return paramErr;
  theAEDesc->descriptorType = typeNull;
  theAEDesc->dataHandle = nullptr;
  return noErr;
}

OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize) {
  if (OSStatus s = FaultCheck("AEGetDescData")) return static_cast<OSErr>(s);
  if (theAEDesc == nullptr || maximumSize < 0 || (maximumSize > 0 && dataPtr == nullptr)) {
    return paramErr;
  }
  if (theAEDesc->descriptorType == typeAEList) return errAEWrongDataType;
  if (theAEDesc->dataHandle == nullptr) return noErr;  // no data: nothing to copy
  const char* data;
  Size size;
  if (IsListedHandle(theAEDesc->dataHandle)) {
    const ListedData* listed = LiveListed(theAEDesc->dataHandle);
    if (listed == nullptr) return paramErr;
    data = listed->bytes;
    size = listed->size;
  } else {
    const OpaqueAEDataStorage* storage = StorageOf(theAEDesc);
    if (storage == nullptr) return paramErr;
    data = storage->bytes.data();
    size = static_cast<Size>(storage->bytes.size());
  }
  Size count = std::min<Size>(maximumSize, size);
  if (count > 0) std::memcpy(dataPtr, data, static_cast<size_t>(count));
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc) {
  if (theAEDesc == nullptr || theAEDesc->descriptorType == typeAEList) return 0;
  if (theAEDesc->dataHandle != nullptr && IsListedHandle(theAEDesc->dataHandle)) {
    const ListedData* listed = LiveListed(theAEDesc->dataHandle);
    return listed == nullptr ? 0 : listed->size;
  }
  const OpaqueAEDataStorage* storage = StorageOf(theAEDesc);
  return storage == nullptr ? 0 : static_cast<Size>(storage->bytes.size());
}

OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList* resultList) {
  if (resultList == nullptr) return paramErr;
  resultList->descriptorType = typeNull;
  resultList->dataHandle = nullptr;
  if (OSStatus s = FaultCheck("AECreateList")) return static_cast<OSErr>(s);
  if (isRecord) return errAEWrongDataType;
  AEDataStorage handle = NewStorage();
  if (handle == nullptr) return memFullErr;
  resultList->descriptorType = typeAEList;
  resultList->dataHandle = handle;
  return noErr;
}

OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr,
               Size dataSize) {
  if (OSStatus s = FaultCheck("AEPutPtr")) return static_cast<OSErr>(s);
  if (dataSize < 0 || (dataSize > 0 && dataPtr == nullptr)) return paramErr;
  OpaqueAEDataStorage* list = ListStorage(theAEDescList);
  if (list == nullptr) return errAEWrongDataType;
  auto& items = list->items;
  SInt32 count = static_cast<SInt32>(items.size());
  if (index < 0 || index > count + 1) return errAEIllegalIndex;
  try {
    const char* bytes = static_cast<const char*>(dataPtr);
    std::pair<DescType, std::vector<char>> item(typeCode,
                                                std::vector<char>(bytes, bytes + dataSize));
    if (index == 0 || index == count + 1) {
      items.push_back(std::move(item));
    } else {
      items[static_cast<size_t>(index - 1)] = std::move(item);
    }
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount) {
  if (OSStatus s = FaultCheck("AECountItems")) return static_cast<OSErr>(s);
  if (theCount == nullptr) return paramErr;
  OpaqueAEDataStorage* list = ListStorage(theAEDescList);
  if (list == nullptr) return errAEWrongDataType;
  *theCount = static_cast<SInt32>(list->items.size());
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType,
                  AEKeyword* theAEKeyword, DescType* typeCode, void* dataPtr, Size maximumSize,
                  Size* actualSize) {
  if (OSStatus s = FaultCheck("AEGetNthPtr")) return static_cast<OSErr>(s);
  if (maximumSize < 0 || (maximumSize > 0 && dataPtr == nullptr)) return paramErr;
  OpaqueAEDataStorage* list = ListStorage(theAEDescList);
  if (list == nullptr) return errAEWrongDataType;
  const auto& items = list->items;
  if (index < 1) return errAEIllegalIndex;
  if (static_cast<size_t>(index) > items.size()) return errAEDescNotFound;
  const auto& [type, bytes] = items[static_cast<size_t>(index - 1)];
  if (desiredType != typeWildCard && desiredType != type) return errAECoercionFail;
  Size count = std::min<Size>(maximumSize, static_cast<Size>(bytes.size()));
  if (count > 0) std::memcpy(dataPtr, bytes.data(), static_cast<size_t>(count));
  if (theAEKeyword != nullptr) *theAEKeyword = typeWildCard;
  if (typeCode != nullptr) *typeCode = type;
  if (actualSize != nullptr) *actualSize = static_cast<Size>(bytes.size());
  return noErr;
}
