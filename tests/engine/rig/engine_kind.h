// What the tests expect of each engine.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "standins/chip/register_map.h"

namespace vexa::test {

// An engine's initialiser may leave a flag out, which makes it false. C++ wants the designated
// members in the order of this struct, so a new member goes to the same place in each initialiser.
struct EngineKind {
  // The rig appends ".dll" to load it. It also ends up in test names, where GoogleTest takes just
  // letters, digits and underscores.
  const char* name;  // of the library
  standin::ChipKind chip;
  int generation;
  int engine_type;
  uint16_t version;
  int record_words;
  int lowest_frequency;  // 0.1 kHz
  // The recovery tests expect a configuration with one row more than this to fail the load.
  int most_main_rows;
  int most_touches;  // fingers that its blob labels are sure to suffice for
  bool has_split_part;
  bool has_idle_timeout;
  bool has_gain_scan;
  // Whether a reset signalled by the chip starts another bring-up, after which touches wait for
  // the host's reset.
  bool heeds_reset_bit;
};

inline constexpr EngineKind tessell{
    .name = "Tessell",
    .chip = standin::ChipKind::vx3310,
    .generation = 11,
    .engine_type = 1,
    .version = 0x040A,
    .record_words = 10448,
    .lowest_frequency = 500,
    .most_main_rows = 32,
    .most_touches = 5,
    .has_idle_timeout = true,
};

inline constexpr EngineKind tessell2{
    .name = "Tessell2",
    .chip = standin::ChipKind::vx3330,
    .generation = 12,
    .engine_type = 2,
    .version = 0x040E,
    .record_words = 30354,
    .lowest_frequency = 125,
    .most_main_rows = 40,
    .most_touches = 5,
    .has_split_part = true,
    .has_idle_timeout = true,
    .has_gain_scan = true,
    .heeds_reset_bit = true,
};

inline constexpr EngineKind tessell4{
    .name = "Tessell4",
    .chip = standin::ChipKind::nr50,
    .generation = 13,
    .engine_type = 4,
    .version = 0x0100,
    .record_words = 12110,
    .lowest_frequency = 125,
    .most_main_rows = 30,
    .most_touches = 10,
    .has_split_part = true,
    .has_gain_scan = true,
    .heeds_reset_bit = true,
};

std::ostream& operator<<(std::ostream& stream, const EngineKind& kind);

}  // namespace vexa::test
