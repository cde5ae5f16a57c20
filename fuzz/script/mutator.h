// Changes a text by whole lines and whole numbers, so that nearly every result still means
// something.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace vexa::fuzz {

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}

  size_t below(size_t limit) { return engine_() % limit; }
  bool one_in(size_t chances) { return below(chances) == 0; }
  template <typename Choices>
  const auto& pick(const Choices& choices) {
    return choices[below(std::size(choices))];
  }

 private:
  std::mt19937 engine_;
};

using Lines = std::vector<std::string>;

// Small, at the edge of some integer type, or anything at all.
std::string invent_number(Random& random);

// Inserts `fresh_line`, or removes, repeats, moves or changes one of the lines.
void mutate_lines(Lines& lines, std::string fresh_line, Random& random);

}  // namespace vexa::fuzz
