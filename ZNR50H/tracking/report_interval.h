// The time from one frame to the next, in 1/16 ms.
#pragma once

#include <cstdint>
#include <utility>

namespace vexa::touch {

constexpr int32_t report_interval_for_rate(uint32_t frames_per_second) {
  if (frames_per_second == 0) return 133;   // as for 120
  if (frames_per_second == 60) return 267;  // rounded up, unlike any other
  return static_cast<int32_t>(16000 / frames_per_second);
}

struct ReportInterval {
  bool first_frame = true;  // since the reset
};

// The first frame also stands for the few that a freshly started chip has scanned before it.
constexpr int32_t update_report_interval(ReportInterval& state, uint32_t frame_number,
                                         uint32_t frames_per_second) {
  constexpr uint32_t last_early_frame = 5;
  const bool catches_up =
      std::exchange(state.first_frame, false) && frame_number <= last_early_frame;
  return report_interval_for_rate(frames_per_second) *
         (catches_up ? static_cast<int32_t>(frame_number) : 1);
}

}  // namespace vexa::touch
