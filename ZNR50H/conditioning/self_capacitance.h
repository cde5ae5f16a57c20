// What the chip measures against ground: a profile for the rows and one for the columns, and up to
// four channels that serve as buttons.
#pragma once

#include <array>
#include <vector>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"
#include "ZNR50H/output/touch_output.h"
#include "common/wire.h"

namespace vexa::touch {

// A profile that is not in use has no values.
struct SelfProfile {
  explicit SelfProfile(int length) : values(length), baseline(length), delta(length) {}

  std::vector<int16_t> values;
  std::vector<int16_t> baseline;
  std::vector<int16_t> delta;
};

// Takes the profile's delta, and lets the baseline follow while all of it lies inside the band.
void self_baseline_track(SelfProfile& profile, const ProfileConfig& config);

inline constexpr int max_self_channels = 4;
using ChannelValues = std::array<int16_t, max_self_channels>;

struct SelfChannel {
  static constexpr int16_t no_delta = 0x4FFF;

  int16_t delta = no_delta;
  int16_t previous_delta = no_delta;
  uint32_t frames_above = 0;  // the on level, while off
  uint32_t frames_below = 0;  // the off level, while on
  bool on = false;
  bool suppressed = false;
};

struct SelfChannels {
  ChannelValues averages = {};
  ChannelValues baselines = {};
  std::array<SelfChannel, max_self_channels> states = {};
  uint16_t debounce_ms = 0;  // none until a channel has been on
  int frames_without_touch = 0;
};

bool is_valid(const SelfChannelConfig& config);

// Without a block, the averages stay as they are.
void average_self_channels(SelfChannels& channels, const SelfChannelConfig& config, Bytes block,
                           int samples_per_channel);

void self_profile_delta(SelfChannels& channels, const SelfChannelConfig& config);

// Switches the channels, and reports them as the buttons of the frame's first slot.
void finalize_report(SelfChannels& channels, const SelfChannelConfig& config, int noise_level,
                     uint32_t scan_rate, ReportSlot& slot);

}  // namespace vexa::touch
