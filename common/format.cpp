/*
 * Formats in two passes: one measures the text, the next writes it into a string of that length.
 */
#include "common/format.h"

#include <cstdio>

namespace vexa {

std::string format_text(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = vformat_text(format, arguments);
  va_end(arguments);
  return text;
}

std::string vformat_text(const char* format, va_list arguments) {
  va_list measured;
  // Measuring uses up an argument list, so it works on a copy and leaves the original for the
  // second pass.
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length <= 0) return {};

  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace vexa
