// All the hardware that one processing library needs: a panel, the library's chip on it, and a
// board in front of the chip. The library's sample configuration is written beside the executable.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "standins/board/board.h"
#include "standins/chip/chip.h"
#include "standins/config/configuration.h"
#include "standins/panel/panel.h"
#include "standins/touch_chip/touch_chip.h"

namespace vexa::standin {

struct ProcessingLibrary {
  const char* name;
  int type;                        // for Vexa_LoadTessell or Vexa_LoadTouchDLL
  std::optional<ChipKind> engine;  // its chip; none for a touch library
};

inline constexpr std::array<ProcessingLibrary, 5> processing_libraries{{
    {"Tessell", 1, ChipKind::vx3310},
    {"Tessell2", 2, ChipKind::vx3330},
    {"Tessell4", 4, ChipKind::nr50},
    {"ZNR50H", 8},
    {"ZNR50S", 6},
}};

// What is to differ from the samples. Each library takes the half that is for its kind.
struct ConfigChanges {
  std::map<std::string, int> engine_settings;
  std::string touch_source;  // further lines, as in examples/touch_sample.txt
};

class Station {
 public:
  // Throws std::runtime_error if the configuration cannot be written.
  explicit Station(const ProcessingLibrary& processing_library, const BoardModel& board_model = {},
                   const ConfigChanges& changes = {});

  // Lets one frame period pass. One thread at a time may scan.
  void scan();
  // The same, and waits until the bridge has handed the frame on, also where an engine has to ask
  // for it first. False if that does not happen.
  bool step();

  // Throws unless the library is an engine.
  Chip& engine_chip() { return engine_chip_.value(); }

  const ProcessingLibrary library;
  const BoardModel model;
  const std::optional<Configuration> engine_config;
  const std::string config_path;
  Panel panel;

 private:
  // True if the engine has only been told that a frame is ready.
  bool send_scan();

  platform::Event frame_fetched_;
  std::optional<Chip> engine_chip_;
  std::optional<TouchChip> touch_chip_;

 public:
  Board board;  // last, so that it stops calling the chip before that goes
};

}  // namespace vexa::standin
