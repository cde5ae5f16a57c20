// The sections of the configuration text, and what their keys set.
#pragma once

#include "Tessell2/config/settings.h"
#include "Tessell2/config/text/parser.h"

namespace vexa::engine {

inline constexpr char chip_section[] = "chip";
inline constexpr char touch_section[] = "touch_config";
inline constexpr char classifier_section[] = "classifier";
inline constexpr char chip_type_key[] = "type";

enum class KeyResult { stored = 0, rejected = -1, wrong_chip = -127 };

// Stores one value, or logs that it cannot. Returns 1 to go on, or -127 for another chip's file.
int dispatch_config_section(Settings& settings, const std::string& section, const KeyPath& key,
                            std::string_view value);

KeyResult read_classifier_key(Settings& settings, const std::string& name, std::string_view value);

}  // namespace vexa::engine
