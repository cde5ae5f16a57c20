#include "Tessell2/runtime/settings_store.h"

#include <mutex>

#include "Tessell2/runtime/descriptor.h"
#include "Tessell2/runtime/log.h"
#include "platform/file.h"
#include "platform/process.h"

namespace vexa::engine {
namespace {

constexpr int wrong_chip = -128;

std::string default_config_path() { return platform::host_directory() + variant::config_file_name; }

bool path_fits(const std::string& path) {
  if (path.size() <= max_path_length) return true;
  log_error("configuration filename too long!");
  return false;
}

// What the file had set before a failure stays set. The path is a copy, since the log callback may
// load another file.
int load_file(SettingsStore& store, const std::string path) {
  store.settings.chip_type = variant::any_chip_type;
  const int result = load_config(store.file, path, store.settings);
  store.changed = true;
  if (result != 0) {
    log_error("can't load '%s'", path.c_str());
    return -1;
  }
  store.frames_processed = false;

  const uint32_t chip_type = store.settings.chip_type;
  if (chip_type == variant::any_chip_type || chip_type == descriptor.chip_type) return 0;
  log_error("Chip not supported!!");
  return wrong_chip;
}

// An import before any load is saved to the default file. The record carries only some of the
// settings, so the others have to be read from there first, or the save would lose them.
bool open_default_file(SettingsStore& store) {
  const std::string path = default_config_path();
  std::vector<uint8_t> first_byte;
  const bool exists = platform::read_file(path, first_byte, 1) != platform::FileResult::cannot_open;
  if (exists && load_file(store, path) != 0) return false;
  store.config_path = path;
  return true;
}

}  // namespace

bool build_default_paths(SettingsStore& store) {
  const platform::Guard guard(store.lock);
  store.config_path = default_config_path();
  if (!path_fits(store.config_path)) return false;
  store.name_in_use = store.config_path;
  return true;
}

int reload_settings(SettingsStore& store, Settings& settings) {
  const platform::Guard guard(store.lock);
  const int result = load_file(store, store.name_in_use);
  if (result != 0) return result;
  settings = store.settings;
  store.changed = false;
  return 0;
}

void adopt_changed_settings(SettingsStore& store, Settings& settings, int config_in_use) {
  if (!store.changed) return;
  const std::unique_lock lock(store.lock, std::try_to_lock);
  if (!lock) return;
  store.changed = false;
  const Settings& next = store.settings;
  // A chip section that would lead outside the tables, or that a change of frequency could not
  // program the chip with, waits.
  const bool chip_fits = chip_config_in_bounds(next.chip) && freq_configs_usable(next.chip);
  const ChipConfiguration& chip = chip_fits ? next.chip : settings.chip;
  // The configuration in use is kept by place, so it takes on the new values at once.
  if (!freq_config_usable(chip, config_in_use, next.touch_config.F2F1_Percentage)) return;
  settings.touch_config = next.touch_config;
  settings.classes = next.classes;
  if (chip_fits) settings.chip = next.chip;
}

void store_match_flags(SettingsStore& store, std::optional<MatchFlags>& flags) {
  if (!flags) return;
  const std::unique_lock lock(store.lock, std::try_to_lock);
  if (!lock) return;
  store.settings.classes.match_flags = *flags;
  flags.reset();
}

void refresh_config_record(SettingsStore& store) {
  const platform::Guard guard(store.lock);
  export_config_record(store.settings, store.record);
  store.record_built = true;
}

bool load_host_file(SettingsStore& store, const std::string& path) {
  const platform::Guard guard(store.lock);
  if (!path_fits(path)) return false;
  store.config_path = path;
  if (load_file(store, path) != 0) return false;
  refresh_config_record(store);
  return true;
}

bool import_host_record(SettingsStore& store, std::span<const uint32_t> record) {
  // A record that will be refused opens no file either.
  if (!config_record_fits(record)) return false;
  const platform::Guard guard(store.lock);
  if (store.config_path.empty() && !open_default_file(store)) return false;
  if (import_config_record(record, store.settings) != 0) return false;
  store.changed = true;
  const std::string path = store.config_path;
  return save_config(store.file, path, store.settings, store.frames_processed) == 0;
}

}  // namespace vexa::engine
