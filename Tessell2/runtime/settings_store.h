// The settings exist twice. Loads and imports, on whichever thread, change the stored copy under
// its lock. The receive thread works on a copy of its own, which it brings up to date between two
// records: it needs no lock for a frame, and nothing changes under it, even from its own callbacks.
#pragma once

#include <atomic>
#include <optional>

#include "Tessell2/config/storage.h"
#include "platform/sync.h"

namespace vexa::engine {

inline constexpr size_t max_path_length = 255;

struct SettingsStore {
  platform::Lock lock;  // held for a whole load or import
  Settings settings;
  ConfigFile file;
  std::string config_path;  // where an import saves
  std::string name_in_use;  // what the receive thread loads, at its start and after a reset
  ConfigurationRecord record{};

  std::atomic<bool> record_built = false;
  std::atomic<bool> changed = false;
  std::atomic<bool> frames_processed = false;  // since the last load
};

// Both paths become the engine's file beside the host executable. False if that is too long.
bool build_default_paths(SettingsStore& store);

// Loads the file in use, and makes `settings` a copy of the result, unchecked. 0, -1, or -128 for
// the file of another chip.
int reload_settings(SettingsStore& store, Settings& settings);

// Brings the receive thread's copy up to date, unless a load or an import is under way. Settings
// with which the chip could not be programmed, on the frequency configuration in use or on one that
// it may change to, wait for the next reset, which loads the file in use afresh.
void adopt_changed_settings(SettingsStore& store, Settings& settings, int config_in_use);

// Moves the flags into the stored copy, for the next save, unless a load or an import is under way.
void store_match_flags(SettingsStore& store, std::optional<MatchFlags>& flags);

// Makes one change in both copies.
template <typename Change>
void amend_settings(SettingsStore& store, Settings& settings, Change change) {
  change(settings);
  const platform::Guard guard(store.lock);
  change(store.settings);
}

void refresh_config_record(SettingsStore& store);

// The host's two ways to change the settings. Neither reprograms the chip.
bool load_host_file(SettingsStore& store, const std::string& path);
bool import_host_record(SettingsStore& store, std::span<const uint32_t> record);

}  // namespace vexa::engine
