// The object base behind every Core Foundation type of this layer, and the
// count of live objects per type that the test plane reads.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>

namespace host {

struct Object {
  explicit Object(const char* typeName);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // What %@ shows for the object.
  virtual std::string Describe() const;

  CFTypeID typeID;
  CFIndex retainCount = 1;
  // Constants: never counted, never freed.
  bool immortal = false;
};

// The type ID that belongs to a type name; the same name always gets the same ID.
CFTypeID TypeIDForName(const char* typeName);
const char* TypeNameForID(CFTypeID typeID);

// Makes an object immortal and takes it out of the live count.
void MakeImmortal(host::Object* object);

// Live (created, not yet freed, not immortal) objects of one type, or of all
// types when typeName is null.
CFIndex LiveObjectCount(const char* typeName);
// "CFString=2 CFURL=1" for every type with live objects; empty when none.
std::string LiveObjectSummary();

// True when the pointer is an object of this runtime that has not been
// freed, so that an untyped reference (a CFTypeRef given to %@) can be
// trusted before it is read.
bool IsObject(const void* pointer);

// Checked downcast: null when the reference is null or of another type.
template <class T>
T* Cast(CFTypeRef ref, CFTypeID type) {
  auto* object = static_cast<Object*>(const_cast<void*>(ref));
  if (object == nullptr || object->typeID != type) return nullptr;
  return static_cast<T*>(object);
}

}  // namespace host
