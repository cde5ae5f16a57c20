// What libFuzzer calls.
#include <algorithm>
#include <fstream>

#include "fuzz/script/step.h"
#include "fuzz/simulation/simulation.h"
#include "fuzz/target.h"
#include "platform/library.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t capacity);

namespace vexa::fuzz {
namespace {

constexpr std::string_view seed_list_option = "-seed_inputs=@";

Lines& seed_lines() {
  static Lines lines;
  return lines;
}

// The list holds paths parted by commas. A file that does not open adds no lines, and empty lines
// and those that begin with # are left out.
void read_seed_lines(const std::string& list_path) {
  std::ifstream list(list_path);
  for (std::string path; std::getline(list, path, ',');) {
    std::ifstream seed(path);
    for (std::string line; std::getline(seed, line);) {
      if (!line.empty() && !line.starts_with('#')) seed_lines().push_back(line);
    }
  }
}

// Two times in three the target makes up the line, if it can. Otherwise a seed line is repeated,
// or an empty one given when there are no seeds.
std::string fresh_line(Random& random) {
  if (target.invent_line && !random.one_in(3)) return target.invent_line(random);
  return seed_lines().empty() ? std::string() : random.pick(seed_lines());
}

std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// As many as fit.
size_t store_lines(const Lines& lines, uint8_t* data, size_t capacity) {
  size_t size = 0;
  for (const std::string& line : lines) {
    // The line needs one more byte for its newline: with 4 bytes left, 3 characters fit and 4 do
    // not. As size never passes capacity, the difference cannot wrap.
    if (line.size() >= capacity - size) break;
    *std::copy(line.begin(), line.end(), data + size) = '\n';
    size += line.size() + 1;
  }
  return size;
}

}  // namespace

void unload_library() { on_library_unload(); }

void inspect(const void* data, int length) {
  static ByteString copy;
  if (length < 0) report_finding("a callback is given a negative length");
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Reading each byte lets the address sanitizer catch a length that runs past the sender's
  // buffer.
  copy.assign(bytes, bytes + length);
}

extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
  for (const std::string_view argument : std::span(*arguments, *count)) {
    if (!argument.starts_with(seed_list_option)) continue;
    read_seed_lines(std::string(argument.substr(seed_list_option.size())));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  on_library_load();
  target.run(as_text(data, size));
  // The run must have ended its threads by now, as one that still runs is a finding. Clock and
  // files are reset so that one input does not bear on the next.
  reset_threads_and_clock();
  remove_files();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t capacity,
                                          unsigned seed) {
  Random random(seed);
  if (target.is_free_text && random.one_in(3)) return LLVMFuzzerMutate(data, size, capacity);
  // These are copies, which store_lines() needs, as it writes over the same buffer.
  Lines lines = split_lines(as_text(data, size));
  // A run costs far more than a change, so each run tries several.
  do {
    mutate_lines(lines, fresh_line(random), random);
  } while (!random.one_in(3));
  return store_lines(lines, data, capacity);
}

// The beginning of one input, and the end of another.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* first, size_t first_size,
                                            const uint8_t* second, size_t second_size,
                                            uint8_t* data, size_t capacity, unsigned seed) {
  Random random(seed);
  Lines lines = split_lines(as_text(first, first_size));
  const Lines other = split_lines(as_text(second, second_size));
  // The + 1 lets all the lines stay, and keeps below() from dividing by zero when there are none.
  lines.resize(random.below(lines.size() + 1));
  lines.insert(lines.end(), other.begin() + random.below(other.size() + 1), other.end());
  return store_lines(lines, data, capacity);
}

}  // namespace vexa::fuzz
