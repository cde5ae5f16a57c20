/*
 * Measures the process through glibc's heap statistics and by counting entries under /proc/self,
 * and asks the dynamic loader whether a library is resident.
 */
#include "tests/toolkit/usage.h"

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>

#include "platform/process.h"

namespace vexa::test {
namespace {

int count_entries(const char* folder) {
  DIR* const listing = opendir(folder);
  int count = 0;
  while (const dirent* entry = readdir(listing)) count += entry->d_name[0] != '.';
  closedir(listing);
  return count;
}

}  // namespace

Usage measure_usage() {
  const struct mallinfo2 heap = mallinfo2();
  // Large blocks that malloc maps separately are not part of uordblks, so hblkhd is added.
  return {.heap_bytes = static_cast<int64_t>(heap.uordblks + heap.hblkhd),
          .threads = count_entries("/proc/self/task"),
          .handles = count_entries("/proc/self/fd")};
}

bool is_loaded(const std::string& library) {
  const std::string path = platform::host_directory() + library + ".so";
  // RTLD_NOLOAD loads nothing, but a handle it returns counts as a reference, which dlclose gives
  // back.
  void* const handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace vexa::test
