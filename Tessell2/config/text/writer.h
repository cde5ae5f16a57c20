// The settings as configuration text. Settings that are 0 are left out, and so is the classifier.
#pragma once

#include <string>

#include "Tessell2/config/settings.h"

namespace vexa::engine {

struct ConfigText {
  std::string readable;  // the chip type, the report ranges and the panel's wiring
  std::string complete;  // what the enciphered section holds
};

ConfigText write_config_text(const Settings& settings);

}  // namespace vexa::engine
