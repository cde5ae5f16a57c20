#include "Tessell2/config/text/numbers.h"

#include <algorithm>
#include <charconv>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Stands for every magnitude that needs more than 32 bits.
constexpr int64_t too_large = int64_t{UINT32_MAX} + 1;

// Skips white space and a sign. Returns 1 or -1.
int take_sign(std::string_view& text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return negative ? -1 : 1;
}

int take_base(std::string_view& text) {
  if (!text.starts_with("0x") && !text.starts_with("0X")) return text.starts_with('0') ? 8 : 10;
  text.remove_prefix(2);
  return 16;
}

std::optional<int64_t> read_magnitude(std::string_view text, int base) {
  uint32_t value = 0;
  const std::errc error = std::from_chars(text.data(), text.data() + text.size(), value, base).ec;
  if (error == std::errc::invalid_argument) return std::nullopt;
  return error == std::errc::result_out_of_range ? too_large : value;
}

}  // namespace

uint32_t convert_number(std::string_view text, Conversion conversion) {
  const int sign = take_sign(text);
  const int base = take_base(text);
  const int64_t magnitude = read_magnitude(text, base).value_or(0);
  if (conversion == Conversion::as_signed) return low32(saturate32(sign * magnitude));
  return magnitude == too_large ? UINT32_MAX : low32(sign * magnitude);
}

std::optional<int32_t> scan_decimal(std::string_view text) {
  const int sign = take_sign(text);
  const std::optional<int64_t> magnitude = read_magnitude(text, 10);
  if (!magnitude) return std::nullopt;
  return saturate32(sign * *magnitude);
}

}  // namespace vexa::engine
