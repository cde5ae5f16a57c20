/*
 * Turns a script into lines and a line into its verb and numbers. The constructor parses the whole
 * line at once, and the readers then take its numbers in turn.
 */
#include "fuzz/script/step.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa::fuzz {

Step::Step(const std::string& line) : verb_(line.substr(0, line.find(' '))) {
  const char* text = line.c_str() + verb_.size();
  for (char* end = nullptr;; text = end) {
    const double number = std::strtod(text, &end);
    if (end == text) return;
    numbers_.push_back(number);
  }
}

double Step::real() { return has_more() ? numbers_[next_++] : 0; }

double Step::real(double lowest, double highest) {
  const double number = real();
  // clamp() would let a NaN through, and converting that to an integer is undefined.
  return std::isnan(number) ? lowest : std::clamp(number, lowest, highest);
}

uint32_t Step::bits() {
  // By way of 64 bits, -1 becomes 0xFFFFFFFF; a negative double cast straight to unsigned is
  // undefined.
  return static_cast<uint32_t>(static_cast<int64_t>(real(INT32_MIN, UINT32_MAX)));
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size(); start += lines.back().size() + 1) {
    // Without a last newline, npos - start still reaches past the end, and substr() stops there.
    lines.emplace_back(text.substr(start, text.find('\n', start) - start));
  }
  return lines;
}

}  // namespace vexa::fuzz
