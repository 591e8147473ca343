// The counting operator new and the interposed malloc family.
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

extern "C" {
// Called directly so that the wrappers below don't call themselves and an operator new isn't
// counted a second time in malloc.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {
// Constant-initialized, so it is ready for allocations made before dynamic initialization. Relaxed
// order is enough because the total guards no other data.
std::atomic<long> gAllocations{0};
}

long AllocationCount() {
  return gAllocations.load(std::memory_order_relaxed);
}

extern "C" void* malloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}

extern "C" void free(void* pointer) {
  __libc_free(pointer);
}

void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would read as failure here, so a request for 0 bytes asks for
  // 1.
  if (void* pointer = __libc_malloc(size == 0 ? 1 : size)) return pointer;
  throw std::bad_alloc();
}

void* operator new[](size_t size) {
  // Not counted here: the single-object form adds the one.
  return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size == 0 ? 1 : size);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}

// Pairs with the __libc_malloc behind the operator new forms above; freeing leaves the count as it
// is, so it is a running total and not the number of live blocks.
void operator delete(void* pointer) noexcept {
  __libc_free(pointer);
}

void operator delete[](void* pointer) noexcept {
  __libc_free(pointer);
}

void operator delete(void* pointer, size_t) noexcept {
  __libc_free(pointer);
}

void operator delete[](void* pointer, size_t) noexcept {
  __libc_free(pointer);
}
