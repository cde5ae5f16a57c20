// The C library's conversions as they are where `long` has 32 bits, in any locale.
#pragma once

#include <optional>

#include "Tessell2/config/field.h"

namespace vexa::engine {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal, 0x hexadecimal or 0 octal, up to the first character that does not belong. Text without
// digits gives 0; a number out of range gives the limit.
uint32_t convert_number(std::string_view text, Conversion conversion);

// Decimal only. Text without digits gives nothing.
std::optional<int32_t> scan_decimal(std::string_view text);

}  // namespace vexa::engine
