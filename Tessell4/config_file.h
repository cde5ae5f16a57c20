// This engine keeps its settings in a binary file: a header, then three sections.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::engine {

inline constexpr uint32_t config_header_bytes = 160;
inline constexpr uint32_t touch_settings_bytes = 252;
inline constexpr uint32_t classifier_bytes = 960;
inline constexpr uint32_t chip_configuration_bytes = 11918;

using BinaryConfigurationFile =
    std::array<uint8_t, config_header_bytes + touch_settings_bytes + classifier_bytes +
                            chip_configuration_bytes>;

// A save starts from the file last loaded, so the bytes that the engine does not use come back.
struct ConfigFile {
  BinaryConfigurationFile image{};
};

}  // namespace vexa::engine
