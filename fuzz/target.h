// What each file of targets/ gives the common entry points.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/script/mutator.h"

namespace vexa::fuzz {

struct Target {
  // Runs one input, between the library's load and its unload.
  void (*run)(std::string_view input);
  // Makes a line that no seed need have. New lines also come from the seeds.
  std::string (*invent_line)(Random& random) = nullptr;
  // The library parses the input itself, so single bytes are worth changing too.
  bool is_free_text = false;
};

extern const Target target;

// Unloads the library. A target calls it last, while its callbacks still work.
void unload_library();

// For a callback: reads all that it is given, so that the sanitizer checks it.
void inspect(const void* data, int length);

}  // namespace vexa::fuzz
