// Handles: a Handle points at a master pointer, which points at the block.
// The master pointer sits at the start of a small record that also keeps the
// block's size, so the record is found again from the handle alone.
#include <Carbon/MacMemory.h>

#include <cstdlib>
#include <new>

#include "Counters.h"
#include "Faults.h"

namespace {

struct MasterRecord {
  Ptr master;  // first, so that &record->master is the Handle
  Size size;
};

MasterRecord* RecordOf(Handle handle) {
  return reinterpret_cast<MasterRecord*>(handle);
}

}  // namespace

Handle NewHandle(Size byteCount) {
  if (FaultCheck("NewHandle") != noErr || byteCount < 0) return nullptr;
  auto* record = new (std::nothrow) MasterRecord{nullptr, byteCount};
  if (record == nullptr) return nullptr;
  // A zero-length block still gets a master pointer that is not null.
  record->master = static_cast<Ptr>(std::calloc(byteCount > 0 ? byteCount : 1, 1));
  if (record->master == nullptr) {
    delete record;
    return nullptr;
  }
  CounterAdd("handles", 1);
  return &record->master;
}

void DisposeHandle(Handle handle) {
  if (handle == nullptr) return;
  MasterRecord* record = RecordOf(handle);
  std::free(record->master);
  delete record;
  CounterAdd("handles", -1);
}

Size GetHandleSize(Handle handle) {
  return handle == nullptr ? 0 : RecordOf(handle)->size;
}
