// A chip that leaves its processing to a touch library: it scans a panel into frame records. It has
// no thread of its own, and one thread at a time may use it.
#pragma once

#include <vector>

#include "standins/panel/panel.h"
#include "standins/touch_chip/touch_frame.h"

namespace vexa::standin {

// The defaults go with examples/touch_sample.txt.
struct TouchChipSettings {
  int extra_rows = 1;  // they pick up the noise of the panel's first rows, and no signal
  bool profiles = false;
  int self_channels = 0;
  int samples_per_channel = 1;
  FrameForm form = FrameForm::block_list;
};

class TouchChip {
 public:
  explicit TouchChip(Panel& panel, const TouchChipSettings& settings = {});

  // From now on scans at this frequency, which is also the panel's name for it. A noise scan has
  // as many lines and values as the panel has rows and columns.
  void obey(uint32_t frequency, uint32_t kind);
  uint32_t frequency() const { return frequency_; }

  // The next touch scan also carries the image of the bare panel.
  void send_baseline() { baseline_due_ = true; }
  void press(int channel, int counts) { channel_signals_.at(channel) = counts; }

  // Frames are numbered from 1.
  TouchFrame next_frame();
  ByteString next_packet() { return next_frame().packet(); }

  // The ground truth of the last frame.
  const Scan& last_scan() const { return scan_; }

 private:
  Blocks measure(bool bare) const;

  Panel& panel_;
  TouchChipSettings settings_;
  std::vector<int> channel_signals_;
  Scan scan_;
  uint32_t frame_number_ = 0;
  uint32_t frequency_ = 0;
  uint32_t kind_ = touch_scan;
  bool baseline_due_ = false;
};

}  // namespace vexa::standin
