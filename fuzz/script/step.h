// A fuzzer's input is a script: lines of a verb and its numbers. Every text is one. A line with an
// unknown verb does nothing, a missing number is 0, and a number is brought into its range.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::fuzz {

using ByteString = std::vector<uint8_t>;

// Each of the readers takes the next of the line's numbers.
class Step {
 public:
  explicit Step(const std::string& line);

  bool is(std::string_view verb) const { return verb_ == verb; }
  bool has_more() const { return next_ < numbers_.size(); }

  double real();  // even infinite, or no number
  double real(double lowest, double highest);
  int integer(int lowest, int highest) { return static_cast<int>(real(lowest, highest)); }
  bool flag() { return bits() != 0; }
  uint32_t bits();  // the low 32

  // The low bits of all that are left.
  template <typename Integer>
  std::vector<Integer> rest() {
    std::vector<Integer> values;
    values.reserve(numbers_.size() - next_);  // exactly, so that a read past the end is caught
    while (has_more()) values.push_back(static_cast<Integer>(bits()));
    return values;
  }

 private:
  std::string verb_;
  std::vector<double> numbers_;
  size_t next_ = 0;
};

std::vector<std::string> split_lines(std::string_view text);

template <typename Player>
struct Verb {
  std::string_view name;
  void (*play)(Player& player, Step& step);
};

// False if the step has none of these verbs.
template <typename Player, size_t Count>
bool play_step(const Verb<Player> (&verbs)[Count], Player& player, Step& step) {
  for (const Verb<Player>& verb : verbs) {
    if (!step.is(verb.name)) continue;
    verb.play(player, step);
    return true;
  }
  return false;
}

}  // namespace vexa::fuzz
