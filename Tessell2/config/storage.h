// The settings' ways in and out: the configuration file and the host's ConfigurationRecord. The
// caller serialises all of these.
#pragma once

#include <string>

#include "Tessell2/config/settings.h"
#include "config_file.h"  // ConfigFile: what the engine's format keeps between a load and a save

namespace vexa::engine {

// Gets ready whatever the format needs from outside, such as the cipher library. Logs a failure.
// Loading and saving call it too, when they come to need that.
bool prepare_config_file(ConfigFile& file);

// 0 or a negative code, after the format's own error lines.
int load_config(ConfigFile& file, const std::string& path, Settings& settings);
// `frames_processed`: whether the pipeline has run since the last load.
int save_config(ConfigFile& file, const std::string& path, const Settings& settings,
                bool frames_processed);

// Fills in the settings that a file may leave to follow others. Call it before applying them.
void complete_settings(Settings& settings);

using ConfigurationRecord = std::array<uint32_t, variant::config_record_words>;

void export_config_record(const Settings& settings, ConfigurationRecord& record);
// Whether the record states a count within the limit and holds all that its count needs.
bool config_record_fits(std::span<const uint32_t> record);
// Takes the number of frequency configurations, followed by the exported form. Returns -1, and
// changes nothing, for a record that does not fit.
int import_config_record(std::span<const uint32_t> record, Settings& settings);

}  // namespace vexa::engine
