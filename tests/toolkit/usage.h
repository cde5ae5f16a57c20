// What this process holds of the system's resources.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::test {

struct Usage {
  int64_t heap_bytes =
      0;  // allocated and not yet freed; 0 under a sanitizer, which has its own heap
  int threads = 0;
  int handles = 0;  // on Linux, file descriptors
};

Usage measure_usage();

// The name has no suffix.
bool is_loaded(const std::string& library);

}  // namespace vexa::test
