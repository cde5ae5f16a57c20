// The settings exist twice. Loads and imports, on whichever thread, change the stored copy under
// its lock. The receive thread works on a copy of its own, which it brings up to date between two
// records: it needs no lock for a frame, and nothing changes under it, even from its own callbacks.
#pragma once

#include <atomic>

#include "Tessell2/config/storage.h"
#include "platform/sync.h"

namespace vexa::engine {

inline constexpr size_t max_path_length = 255;

struct SettingsStore {
  platform::Lock lock;  // held for a whole load or import
  Settings settings;
  ConfigFile file;
  std::string config_path;  // where an import saves, and a reset reloads
  std::string name_in_use;  // the file that the receive thread was started with
  ConfigurationRecord record{};

  std::atomic<bool> record_built = false;
  std::atomic<bool> changed = false;
  std::atomic<bool> frames_processed = false;  // since the last load
};

}  // namespace vexa::engine
