// Apple Event descriptors. A descriptor's data lives in storage that this
// file owns and counts as "descriptors"; a list is one descriptor that holds
// its items' types and bytes.
#include <Carbon/AEDataModel.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Counters.h"
#include "Faults.h"

struct OpaqueAEDataStorage {
  std::vector<char> bytes;
  std::vector<std::pair<DescType, std::vector<char>>> items;  // lists only
  bool live = false;
};

namespace {

// Every storage this file ever made. A disposed one is kept for the next
// descriptor rather than freed (the choose dialog makes and disposes one for
// each item it lists), so a descriptor that points elsewhere (garbage, or
// disposed twice) is told apart by this set and the live flag, never followed.
struct Storages {
  std::mutex lock;
  std::unordered_set<const OpaqueAEDataStorage*> made;
  std::vector<OpaqueAEDataStorage*> spare;
};

Storages& TheStorages() {
  static Storages* storages = new Storages;
  return *storages;
}

bool IsLive(const OpaqueAEDataStorage* storage) {
  Storages& storages = TheStorages();
  std::lock_guard<std::mutex> guard(storages.lock);
  return storages.made.count(storage) != 0 && storage->live;
}

// Null when memory runs out.
OpaqueAEDataStorage* NewStorage() {
  try {
    Storages& storages = TheStorages();
    std::lock_guard<std::mutex> guard(storages.lock);
    OpaqueAEDataStorage* storage;
    if (!storages.spare.empty()) {
      storage = storages.spare.back();
      storages.spare.pop_back();
    } else {
      storage = new OpaqueAEDataStorage;
      storages.made.insert(storage);
    }
    storage->live = true;
    CounterAdd("descriptors", 1);
    return storage;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// False for a storage that is not live.
bool DisposeStorage(OpaqueAEDataStorage* storage) {
  Storages& storages = TheStorages();
  std::lock_guard<std::mutex> guard(storages.lock);
  if (storages.made.count(storage) == 0 || !storage->live) return false;
  storage->live = false;
  storage->bytes.clear();
  storage->items.clear();
  CounterAdd("descriptors", -1);
  try {
    storages.spare.push_back(storage);
  } catch (const std::bad_alloc&) {
    storages.made.erase(storage);
    delete storage;
  }
  return true;
}

// The descriptor's storage if it has live storage; null otherwise.
const OpaqueAEDataStorage* StorageOf(const AEDesc* desc) {
  if (desc == nullptr || desc->dataHandle == nullptr || !IsLive(desc->dataHandle)) return nullptr;
  return desc->dataHandle;
}

bool IsList(const AEDesc* desc) {
  return desc != nullptr && desc->descriptorType == typeAEList && StorageOf(desc) != nullptr;
}

}  // namespace

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (result == nullptr) return paramErr;
  result->descriptorType = typeNull;
  result->dataHandle = nullptr;
  if (OSStatus s = FaultCheck("AECreateDesc")) return static_cast<OSErr>(s);
  if (dataSize < 0 || (dataSize > 0 && dataPtr == nullptr)) return paramErr;
  if (typeCode == typeNull) return noErr;
  OpaqueAEDataStorage* storage = NewStorage();
  if (storage == nullptr) return memFullErr;
  try {
    const char* bytes = static_cast<const char*>(dataPtr);
    storage->bytes.assign(bytes, bytes + dataSize);
  } catch (const std::bad_alloc&) {
    AEDesc partial = {typeCode, storage};
    AEDisposeDesc(&partial);
    return memFullErr;
  }
  result->descriptorType = typeCode;
  result->dataHandle = storage;
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* theAEDesc) {
  if (OSStatus s = FaultCheck("AEDisposeDesc")) return static_cast<OSErr>(s);
  if (theAEDesc == nullptr) return paramErr;
  if (OpaqueAEDataStorage* storage = theAEDesc->dataHandle) {
    if (!DisposeStorage(storage)) return paramErr;
  }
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
  const OpaqueAEDataStorage* storage = StorageOf(theAEDesc);
  if (storage == nullptr) return paramErr;
  Size count = std::min<Size>(maximumSize, static_cast<Size>(storage->bytes.size()));
  if (count > 0) std::memcpy(dataPtr, storage->bytes.data(), static_cast<size_t>(count));
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* theAEDesc) {
  if (theAEDesc == nullptr || theAEDesc->descriptorType == typeAEList) return 0;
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
  OpaqueAEDataStorage* storage = NewStorage();
  if (storage == nullptr) return memFullErr;
  resultList->descriptorType = typeAEList;
  resultList->dataHandle = storage;
  return noErr;
}

OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr,
               Size dataSize) {
  if (OSStatus s = FaultCheck("AEPutPtr")) return static_cast<OSErr>(s);
  if (dataSize < 0 || (dataSize > 0 && dataPtr == nullptr)) return paramErr;
  if (!IsList(theAEDescList)) return errAEWrongDataType;
  auto& items = theAEDescList->dataHandle->items;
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
  if (!IsList(theAEDescList)) return errAEWrongDataType;
  *theCount = static_cast<SInt32>(theAEDescList->dataHandle->items.size());
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType,
                  AEKeyword* theAEKeyword, DescType* typeCode, void* dataPtr, Size maximumSize,
                  Size* actualSize) {
  if (OSStatus s = FaultCheck("AEGetNthPtr")) return static_cast<OSErr>(s);
  if (maximumSize < 0 || (maximumSize > 0 && dataPtr == nullptr)) return paramErr;
  if (!IsList(theAEDescList)) return errAEWrongDataType;
  const auto& items = theAEDescList->dataHandle->items;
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
