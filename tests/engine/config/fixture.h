// One engine's settings and configuration file, without the rest of the engine.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tessell2/config/storage.h"
#include "common/wire.h"

namespace vexa::engine {

using Lines = std::vector<std::string>;

// The fixture defines the engine's log functions itself, which lets it see the debug lines too.
// Each of these takes the lines logged since it was last called.
Lines take_errors();
Lines take_debug_lines();

class ConfigTest : public testing::Test {
 protected:
  ConfigTest();

  void write_file(std::string_view contents) const;
  std::string file_contents() const;
  int load() { return load_config(file, path, settings); }
  int load(std::string_view contents);
  int save(bool frames_processed = false);
  // Forgets what was loaded or imported, as a new process would.
  void restart();

  // The import form, with `word(i)` as word i of the exported form.
  static std::vector<uint32_t> make_record(uint32_t config_count, uint32_t (*word)(uint32_t));
  std::vector<uint32_t> exported() const;

  // The words, as ranges from first to last, whose sign a record with one configuration extends.
  using WordRanges = std::vector<std::pair<int, int>>;
  WordRanges signed_words();

  const std::string path = "test.cfg";
  ConfigFile file;
  Settings settings;
  TouchConfig& touch = settings.touch_config;
  ChipConfiguration& chip = settings.chip;
};

}  // namespace vexa::engine
