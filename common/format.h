// printf-style formatting into a string, with the format checked by the compiler.
#pragma once

#include <cstdarg>
#include <string>

// MinGW's "printf" archetype is the Windows dialect, while its C++ library speaks the standard one.
#ifdef __MINGW32__
#define VEXA_PRINTF(format_index) \
  __attribute__((format(gnu_printf, format_index, format_index + 1)))
#else
#define VEXA_PRINTF(format_index) __attribute__((format(printf, format_index, format_index + 1)))
#endif

namespace vexa {

VEXA_PRINTF(1) std::string format_text(const char* format, ...);
std::string vformat_text(const char* format, va_list arguments);

}  // namespace vexa
