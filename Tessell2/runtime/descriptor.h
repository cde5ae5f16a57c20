// The table through which the runtime reaches the engine's chip generation. What changes while the
// engine runs is in ChipDriver, and the tuning's defaults are with the tuning.
#pragma once

#include "Tessell2/chip/decode.h"
#include "Tessell2/machine/machine.h"

namespace vexa::engine {

struct ChipDriverDescriptor {
  uint32_t chip_type;
  int (*configure_chip)(ChipDriver&);
  void (*build_decode_matrix)(FrameLayout&);
  void (*build_channel_index_maps)(FrameLayout&, const ChipConfiguration&);
  uint16_t (*get_current_frequency)(const ChipDriver&);
  uint8_t (*get_freq_config_count)(const ChipConfiguration&);
  void (*restart_transition)(Machine&);
  void (*run_init1)(Engine&);
  void (*handle_record)(Engine&, const EngineRecord&);
  void (*clear_chip_config)(ChipConfiguration&);
};

inline constexpr ChipDriverDescriptor descriptor{
    variant::chip_type,    configure_chip,        build_decode_matrix, build_channel_index_maps,
    get_current_frequency, get_freq_config_count, restart_transition,  run_init1,
    handle_record,         clear_chip_config,
};

}  // namespace vexa::engine
