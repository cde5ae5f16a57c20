// The settings as configuration text. Settings that are 0 are left out, and so is the classifier.
#pragma once

#include <optional>
#include <string>

#include "Tessell2/config/settings.h"

namespace vexa::engine {

// The first line of the file, and of the text in its block.
inline constexpr char config_head_line[] = ";Tessell Configuration File\r\n";

struct ConfigText {
  std::string readable;  // follows the head line: chip type, report ranges and the panel's wiring
  std::string complete;  // what the enciphered section holds
};

// Nothing for a chip type without a name, which it logs, or a text too long for the block.
std::optional<ConfigText> write_config_text(const Settings& settings, uint32_t chip_type);

}  // namespace vexa::engine
