/*
 * Keeps one configuration in two forms that start from the same sample: a map for lookups and for
 * the binary file, and a text that grows with each override. The other setters go through set,
 * which changes both forms together, so they stay in agreement. file then picks the form that the
 * chip's engine reads.
 */
#include "standins/config/configuration.h"

#include "platform/process.h"
#include "standins/config/binary_file.h"
#include "standins/config/samples.h"
#include "standins/files.h"

namespace vexa::standin {
namespace {

struct Format {
  const char* file_name;
  const char* generation;
  const char* sample;
};

Format format_of(ChipKind kind) {
  switch (kind) {
    case ChipKind::vx3310: return {"TL.cfg", "kb11", vx3310_sample};
    case ChipKind::vx3330: return {"TL2.cfg", "kb12", vx3330_sample};
    // Leaves the switch for the return below it, so that the function ends in a return whatever
    // the kind.
    case ChipKind::nr50: break;
  }
  return {"TL4.cfg", "kb14", nr50_sample};
}

// Judges by the full name, so short forms must be resolved first: freq[0].gain would land in
// touch_config, while kb12_freq_config[0].gain starts with kb1 and belongs to chip.
std::string section_of(const std::string& name) {
  for (const char* start : {"row", "col", "split_", "panel_id", "kb1"}) {
    if (name.starts_with(start)) return "chip";
  }
  const bool classifies = name.starts_with("OBJECT_") || name.find("_FEATURE_") != name.npos;
  return classifies ? "classifier" : "touch_config";
}

}  // namespace

Configuration::Configuration(ChipKind kind)
    : kind_(kind),
      settings_(parse_settings(format_of(kind).sample)),
      text_(format_of(kind).sample) {}

// In a text file, the last value of a setting holds.
Configuration& Configuration::set(const std::string& name, int value) {
  const std::string full = full_name(name);
  settings_[full] = value;
  // Opens a section for each value, so an override does not depend on the section in which the
  // text ended.
  text_ += '[' + section_of(full) + "]\n" + full + " = " + std::to_string(value) + '\n';
  return *this;
}

Configuration& Configuration::set_array(const std::string& name, const std::vector<int>& values) {
  // Elements beyond the end of values keep what they had.
  for (size_t i = 0; i < values.size(); ++i) set(element(name, i), values[i]);
  return *this;
}

Configuration& Configuration::set_panel(int rows, int cols, int split_rows) {
  set("row", rows).set("col", cols);
  // A missing split_count reads as 0, so a panel without split rows adds neither setting to a file
  // that lacks them.
  if (split_rows != get("split_count")) {
    set("split_count", split_rows).set("split_route", split_rows != 0);
  }
  return set_wiring(plain_wiring(kind_, rows, cols));
}

Configuration& Configuration::set_wiring(const Wiring& wiring) {
  set_array("row_array", {wiring.drive.begin(), wiring.drive.end()});
  return set_array("col_array", {wiring.sense.begin(), wiring.sense.end()});
}

int Configuration::get(const std::string& name) const {
  const auto setting = settings_.find(full_name(name));
  return setting == settings_.end() ? 0 : setting->second;
}

Wiring Configuration::wiring() const {
  const auto lines = [this](const std::string& name, int channels) {
    std::vector<uint8_t> wires(channels);
    // The chip's channel count sets the length, and an element without a setting becomes 0.
    for (int i = 0; i < channels; ++i) wires[i] = static_cast<uint8_t>(get(element(name, i)));
    return wires;
  };
  const RegisterMap& map = register_map(kind_);
  return {lines("row_array", map.drive_channels), lines("col_array", map.sense_channels)};
}

std::vector<uint8_t> Configuration::file() const {
  // A misspelt name passes set and throws only here, where the binary file has no place for it.
  // The text form just carries it along.
  if (kind_ == ChipKind::nr50) return assemble_binary_file(settings_);
  return {text_.begin(), text_.end()};
}

std::string Configuration::path() const {
  return platform::host_directory() + format_of(kind_).file_name;
}

void Configuration::install() const { write_bytes(path(), file()); }

std::string Configuration::full_name(const std::string& name) const {
  const std::string generation = format_of(kind_).generation;
  if (name == "config_count") return generation + "_config_count";
  if (name.starts_with("freq[")) return generation + "_freq_config" + name.substr(name.find('['));
  return name;
}

}  // namespace vexa::standin
