/*
 * Gathers the same figures as a sum over the blocks of each process heap, a filtered snapshot of
 * threads and a probe of handle values, and looks a library up among the loaded modules.
 */
#include "tests/toolkit/usage.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <array>
#include <span>

namespace vexa::test {
namespace {

int64_t heap_bytes() {
  std::array<HANDLE, 64> heaps;
  const DWORD count = GetProcessHeaps(heaps.size(), heaps.data());
  int64_t bytes = 0;
  for (const HANDLE heap : std::span(heaps).first(count)) {
    // The walk needs a heap that no other thread changes meanwhile.
    HeapLock(heap);
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
      // Only busy entries are allocated blocks; the walk also returns free ranges and regions.
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heap);
  }
  return bytes;
}

int count_threads() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // Thread32First fails unless dwSize has been set.
  THREADENTRY32 entry{.dwSize = sizeof entry};
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot covers the whole system, whatever process is named, so threads are picked
    // by owner.
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

// Wine's GetProcessHandleCount always says 0. Handles are the lowest free multiples of four.
int count_handles() {
  constexpr uintptr_t highest_handle = 2048;
  int count = 0;
  for (uintptr_t value = 4; value <= highest_handle; value += 4) {
    DWORD flags = 0;
    // The call fails for a value that is no open handle, so this counts the successes among 512
    // candidates.
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  }
  return count;
}

}  // namespace

Usage measure_usage() { return {heap_bytes(), count_threads(), count_handles()}; }

bool is_loaded(const std::string& library) {
  // This takes no reference, so there is nothing to release.
  return GetModuleHandleA((library + ".dll").c_str()) != nullptr;
}

}  // namespace vexa::test
