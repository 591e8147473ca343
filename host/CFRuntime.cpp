// Retain counts, type IDs and the live-object count of every Core Foundation
// type of this layer.
#include "CFRuntime.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// Keeps one process-wide registry that gives each type name a numeric ID, counts the live objects
// per ID and holds the address of each existing object. The Object constructor and destructor keep
// it current, so LiveObjectCount, LiveObjectSummary and IsObject only have to read it under its
// mutex. Retain counts live in the objects themselves, and CFRelease deletes an object when its
// count reaches zero. Immortal objects skip that counting and leave the live count, but IsObject
// still knows them.
const CFAllocatorRef kCFAllocatorDefault = nullptr;

namespace {

// Never destroyed: immortal objects with static storage may still touch it
// while the process exits.
struct Registry {
  std::mutex mutex;
  std::map<std::string, CFTypeID, std::less<>> idsByName;
  // Type names are literals, most often: each is found by its address, and
  // its text checked against the registry's own copy, before the map.
  std::vector<std::pair<const char*, CFTypeID>> idsByAddress;
  std::vector<std::string> namesByID{""};  // ID 0 names no type
  // Indexed by type ID like namesByID; the two must grow together, or an ID would point past the
  // end of one of them.
  std::vector<CFIndex> liveByID{0};
  std::unordered_set<const void*> objects;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Takes the registry's mutex itself, so it must not be called with that mutex held: std::mutex is
// not recursive.
void AdjustLive(CFTypeID typeID, CFIndex delta) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (typeID < registry.liveByID.size()) registry.liveByID[typeID] += delta;
}

}  // namespace

namespace {

// Needs the registry's mutex held.
CFTypeID IDForNameLocked(Registry& registry, const char* typeName) {
  // An address alone proves nothing, since a buffer can be reused for another name, so the text
  // must match too.
  for (const auto& [address, id] : registry.idsByAddress)
    if (address == typeName && registry.namesByID[id] == typeName) return id;
  std::string_view name = typeName != nullptr ? typeName : "CFType";
  CFTypeID id;
  auto found = registry.idsByName.find(name);
  if (found != registry.idsByName.end()) {
    id = found->second;
  } else {
    // The new ID is the next free index: with only the unnamed slot 0 present, the first type gets
    // 1.
    id = registry.namesByID.size();
    registry.idsByName.emplace(std::string(name), id);
    registry.namesByID.emplace_back(name);
    registry.liveByID.push_back(0);
  }
  // The scan above is linear, so the list stops at 64 entries; later addresses are still resolved
  // through the map.
  if (registry.idsByAddress.size() < 64) registry.idsByAddress.emplace_back(typeName, id);
  return id;
}

}  // namespace

CFTypeID host::TypeIDForName(const char* typeName) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return IDForNameLocked(registry, typeName);
}

const char* host::TypeNameForID(CFTypeID typeID) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (typeID == 0 || typeID >= registry.namesByID.size()) return nullptr;
  return registry.namesByID[typeID].c_str();
}

host::Object::Object(const char* typeName) : typeID(0) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  typeID = IDForNameLocked(registry, typeName);
  registry.liveByID[typeID] += 1;
  registry.objects.insert(this);
}

host::Object::~Object() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // MakeImmortal has already taken an immortal object out of the count, so subtracting here would
  // count it twice.
  if (!immortal) registry.liveByID[typeID] -= 1;
  registry.objects.erase(this);
}

bool host::IsObject(const void* pointer) {
  if (pointer == nullptr) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.objects.count(pointer) != 0;
}

std::string host::Object::Describe() const {
  const char* name = host::TypeNameForID(typeID);
  char address[32];
  snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return std::string("<") + (name != nullptr ? name : "CFType") + " " + address + ">";
}

void host::MakeImmortal(host::Object* object) {
  // The early return for an object already immortal keeps the live count from being lowered a
  // second time.
  if (object == nullptr || object->immortal) return;
  object->immortal = true;
  AdjustLive(object->typeID, -1);
}

CFIndex host::LiveObjectCount(const char* typeName) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (typeName == nullptr) {
    CFIndex total = 0;
    for (CFIndex live : registry.liveByID) total += live;
    return total;
  }
  auto found = registry.idsByName.find(typeName);
  return found == registry.idsByName.end() ? 0 : registry.liveByID[found->second];
}

std::string host::LiveObjectSummary() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::string summary;
  for (const auto& [name, id] : registry.idsByName) {
    if (registry.liveByID[id] == 0) continue;
    if (!summary.empty()) summary += ' ';
    summary += name + "=" + std::to_string(registry.liveByID[id]);
  }
  return summary;
}

CFTypeRef CFRetain(CFTypeRef ref) {
  // The cast from an untyped pointer works only while Object sits at the very start of every
  // derived type, so it has to stay the first base.
  auto* object = static_cast<host::Object*>(const_cast<void*>(ref));
  if (object != nullptr && !object->immortal) ++object->retainCount;
  return ref;
}

void CFRelease(CFTypeRef ref) {
  auto* object = static_cast<host::Object*>(const_cast<void*>(ref));
  if (object == nullptr || object->immortal) return;
  if (--object->retainCount == 0) delete object;
}

CFIndex CFGetRetainCount(CFTypeRef ref) {
  auto* object = static_cast<const host::Object*>(ref);
  // For an immortal object this is the count it had when it became immortal, as retain and release
  // leave it alone.
  return object == nullptr ? 0 : object->retainCount;
}

CFTypeID CFGetTypeID(CFTypeRef ref) {
  auto* object = static_cast<const host::Object*>(ref);
  return object == nullptr ? 0 : object->typeID;
}
