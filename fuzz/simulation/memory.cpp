// Fresh pages cost more than all the frames of an input, so memory is used again soon.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <span>

// The quarantine holds what a few inputs free.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1:malloc_context_size=4";
}

namespace {

// The sanitizer maps and unmaps each block of this size or more. Here they wait, poisoned, for a
// request of exactly their size, so their bounds stay guarded.
constexpr size_t large_bytes = 1 << 16;

std::array<std::span<std::byte>, 32> spare_blocks;  // the oldest first

void* take_spare_block(size_t size) {
  for (std::span<std::byte>& spare : spare_blocks) {
    if (spare.size() != size) continue;
    std::byte* const block = spare.data();
    std::rotate(spare_blocks.data(), &spare, &spare + 1);
    spare_blocks.front() = {};
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
  }
  return nullptr;
}

void release(void* block) {
  const size_t size = block ? __sanitizer_get_allocated_size(block) : 0;
  if (size < large_bytes) return std::free(block);
  if (__asan_address_is_poisoned(block)) std::abort();  // released twice
  ASAN_POISON_MEMORY_REGION(block, size);
  std::free(spare_blocks.front().data());
  std::rotate(spare_blocks.begin(), spare_blocks.begin() + 1, spare_blocks.end());
  spare_blocks.back() = {static_cast<std::byte*>(block), size};
}

void* acquire(size_t size) {
  void* const spare = size < large_bytes ? nullptr : take_spare_block(size);
  return spare ? spare : std::malloc(size);
}

}  // namespace

void* operator new(size_t size) { return acquire(size); }
void* operator new[](size_t size) { return acquire(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return acquire(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
