// For spelling out the text that a writer should produce.
#pragma once

#include <string>

#include "Tessell2/config/text/writer.h"

namespace vexa::engine {

inline ConfigText text_of(const Settings& settings) {
  return write_config_text(settings, variant::chip_type).value();
}

inline std::string zeros(int count) {
  std::string text;
  while (count-- > 0) text += " 0,";
  return text;
}

// Configurations `first` to 6 with nothing in them, and the end of the array.
inline std::string empty_configs_from(int first) {
  std::string text;
  for (int i = first; i < 7; ++i)
    text += "\r\n\t{ ; Index: " + std::to_string(i) + "\r\n\r\n\t},\r\n";
  return text + "\r\n}\r\n";
}

// A block that holds "[chip]\nrow=9\n" and two NULs as base64, not enciphered.
inline constexpr char plain_block[] = "\nbegin-base64 664 -\nW2NoaXBdCnJv\r\ndz05CgAA\n====\n";

}  // namespace vexa::engine
