// A configuration file for one of the engines: its sample, with some settings overridden.
//
//   Configuration(ChipKind::nr50).set_panel(20, 12).set("freq[1].frequency", 2000).install();
//
// Settings have their names of the text form. For all chips alike, "freq[" stands for
// "kb12_freq_config[" and "config_count" for "kb12_config_count".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/chip/front_end.h"
#include "standins/config/settings.h"

namespace vexa::standin {

class Configuration {
 public:
  explicit Configuration(ChipKind kind);

  Configuration& set(const std::string& name, int value);
  Configuration& set_array(const std::string& name, const std::vector<int>& values);
  // With plain wiring. The last `split_rows` rows are routed separately; they decode exactly only
  // if they are half of the rows.
  Configuration& set_panel(int rows, int cols, int split_rows = 0);
  Configuration& set_wiring(const Wiring& wiring);

  ChipKind kind() const { return kind_; }
  // 0 if the file does not have it.
  int get(const std::string& name) const;
  Wiring wiring() const;

  std::vector<uint8_t> file() const;
  // Where the engine looks for it: beside the host executable.
  std::string path() const;
  // Writes it there. Throws std::runtime_error if that fails.
  void install() const;

 private:
  std::string full_name(const std::string& name) const;

  ChipKind kind_;
  Settings settings_;
  std::string text_;
};

}  // namespace vexa::standin
