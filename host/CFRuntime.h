// The object base behind every Core Foundation type of this layer, and the
// count of live objects per type that the test plane reads.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>

struct __CFObject {
  explicit __CFObject(const char* typeName);
  virtual ~__CFObject();
  __CFObject(const __CFObject&) = delete;
  __CFObject& operator=(const __CFObject&) = delete;

  // What %@ shows for the object.
  virtual std::string Describe() const;

  CFTypeID typeID;
  CFIndex retainCount = 1;
  // Constants: never counted, never freed.
  bool immortal = false;
};

// The type ID that belongs to a type name; the same name always gets the same ID.
CFTypeID __CFTypeIDForName(const char* typeName);
const char* __CFTypeNameForID(CFTypeID typeID);

// Makes an object immortal and takes it out of the live count.
void __CFMakeImmortal(__CFObject* object);

// Live (created, not yet freed, not immortal) objects of one type, or of all
// types when typeName is null.
CFIndex __CFLiveObjectCount(const char* typeName);
// "CFString=2 CFURL=1" for every type with live objects; empty when none.
std::string __CFLiveObjectSummary();

// True when the pointer is an object of this runtime that has not been
// freed, so that an untyped reference (a CFTypeRef given to %@) can be
// trusted before it is read.
bool __CFIsObject(const void* pointer);

// Checked downcast: null when the reference is null or of another type.
template <class T>
T* __CFCast(CFTypeRef ref, CFTypeID type) {
  auto* object = static_cast<__CFObject*>(const_cast<void*>(ref));
  if (object == nullptr || object->typeID != type) return nullptr;
  return static_cast<T*>(object);
}
