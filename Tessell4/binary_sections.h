// The three sections of the binary configuration file.
#pragma once

#include "Tessell2/config/settings.h"
#include "Tessell4/config_file.h"

namespace vexa::engine {

void parse_binary_config_sections(const BinaryConfigurationFile& image, Settings& settings);

// Leaves alone the bytes that hold no setting.
void write_binary_config_sections(const Settings& settings, bool frames_processed,
                                  BinaryConfigurationFile& image);

}  // namespace vexa::engine
