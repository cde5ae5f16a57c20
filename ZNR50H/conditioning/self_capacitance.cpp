/*
 * Turns self-capacitance readings into button bits and keeps their baselines. In a frame,
 * averaging comes first, self_profile_delta then derives the deltas, and finalize_report debounces
 * them into on and off states. The row and column profiles are tracked by self_baseline_track and
 * share no state with the channels.
 */
#include "ZNR50H/conditioning/self_capacitance.h"

#include <cstdlib>

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int unit_scale = 16;

// What decides about a channel in this frame.
struct SwitchRules {
  int on_level;
  int off_level;
  uint64_t debounce_frames;
  bool near_touch;  // a finger on the panel couples into the channels too
};

// Rounds down: 55 ms at 120 frames per second gives 6 frames.
uint64_t frames_in(uint16_t duration_ms, uint32_t scan_rate) {
  return uint64_t{scan_rate} * duration_ms / 1000;
}

SwitchRules switch_rules(const SelfChannels& channels, const SelfChannelConfig& config,
                         int noise_level, uint32_t scan_rate) {
  // Shifted by 16, any noise already passes every ceiling.
  const int raise = noise_level << std::min<int>(config.noise_shift, 16);
  const auto raised = [&](int level) { return std::min<int>(config.level_ceiling, raise + level); };
  return {raised(config.on_level), raised(config.off_level),
          frames_in(channels.debounce_ms, scan_rate),
          frames_in(config.suppress_ms, scan_rate) >= uint64_t(channels.frames_without_touch)};
}

void watch_for_release(SelfChannel& channel, const SwitchRules& rules) {
  channel.frames_below = channel.delta < rules.off_level ? channel.frames_below + 1 : 0;
  if (channel.frames_below <= rules.debounce_frames) return;
  channel.on = false;
  channel.frames_above = 0;
  channel.suppressed = false;
}

void watch_for_press(SelfChannel& channel, const SwitchRules& rules) {
  if (channel.delta <= rules.on_level) {
    channel.frames_above = 0;
    channel.suppressed = false;
    return;
  }
  // Latches while the delta stays above the on level, so a touch that lifts during the debounce
  // still hides the press until release. A touch that arrives once the channel is on does not hide
  // it.
  channel.suppressed |= rules.near_touch;
  if (++channel.frames_above <= rules.debounce_frames) return;
  channel.on = true;
  channel.frames_below = 0;
}

void switch_channel(SelfChannel& channel, const SwitchRules& rules, bool smooth) {
  // Weighs the old delta three to one: 100 before and 20 now give 80. The result replaces the
  // delta, so finalize_report judges the smoothed value too.
  if (smooth && channel.previous_delta != SelfChannel::no_delta) {
    channel.delta = wrap16((3 * channel.previous_delta + channel.delta) >> 2);
  }
  channel.previous_delta = channel.delta;
  if (channel.on) {
    watch_for_release(channel, rules);
  } else {
    watch_for_press(channel, rules);
  }
}

}  // namespace

void self_baseline_track(SelfProfile& profile, const ProfileConfig& config) {
  subtract(profile.delta, profile.values, profile.baseline);
  if (find_extremes(profile.delta).magnitude() >= config.tracking_band) return;
  for (size_t i = 0; i < profile.delta.size(); ++i) {
    // The shift rounds down, so a delta of 7 moves nothing, while -1 lowers the baseline by 1.
    profile.baseline[i] = wrap16(profile.baseline[i] + (profile.delta[i] >> 3));
  }
}

// A zero scale would divide by zero in self_profile_delta, and a higher count would run past the
// channel arrays.
bool is_valid(const SelfChannelConfig& config) {
  return config.count == 0 || (config.count <= max_self_channels && config.scale != 0);
}

void average_self_channels(SelfChannels& channels, const SelfChannelConfig& config, Bytes block,
                           int samples_per_channel) {
  if (block.empty()) return;
  WireReader reader(block);
  for (int16_t& average : std::span(channels.averages).first(config.count)) {
    int sum = 0;
    for (int sample = 0; sample < samples_per_channel; ++sample) sum += reader.i16();
    average = wrap16(sum / samples_per_channel);
  }
}

void self_profile_delta(SelfChannels& channels, const SelfChannelConfig& config) {
  bool all_at_rest = true;
  for (int i = 0; i < config.count; ++i) {
    int16_t& delta = channels.states[i].delta;
    delta = wrap16((channels.averages[i] - channels.baselines[i]) * config.scale >> 4);
    all_at_rest &= std::abs(delta) < config.tracking_band;
  }
  if (!all_at_rest) return;
  for (int i = 0; i < config.count; ++i) {
    // Undoes the scale, as baselines are in raw units: at scale 8, a raw offset of 20 gives a
    // delta of 10, an error of 20 and a step of 5.
    const int error = channels.states[i].delta * unit_scale / config.scale;
    channels.baselines[i] = wrap16(channels.baselines[i] + (error >> 2));
  }
}

void finalize_report(SelfChannels& channels, const SelfChannelConfig& config, int noise_level,
                     uint32_t scan_rate, ReportSlot& slot) {
  // Must precede switch_rules, which compares this count with the suppression time. While there is
  // a touch it is 0, so near_touch holds.
  channels.frames_without_touch =
      slot.entry_count == 0 ? saturate16(channels.frames_without_touch + 1) : 0;
  const SwitchRules rules = switch_rules(channels, config, noise_level, scan_rate);

  slot.buttons = 0;
  for (int i = 0; i < config.count; ++i) {
    SelfChannel& channel = channels.states[i];
    if (channel.delta != SelfChannel::no_delta) {
      switch_channel(channel, rules, noise_level > 0);
      slot.touch_present |= channel.delta > rules.on_level;
    }
    // Counts from the next frame, as this frame's rules are already set. Before any channel has
    // been on, the debounce is 0 and a press switches on its first frame.
    if (channel.on) channels.debounce_ms = config.debounce_ms;
    if (channel.on && !channel.suppressed) slot.buttons |= 1 << i;
  }
}

}  // namespace vexa::touch
