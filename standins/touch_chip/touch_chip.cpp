#include "standins/touch_chip/touch_chip.h"

#include <utility>

namespace vexa::standin {
namespace {

constexpr double self_baseline = 2000;  // counts, of every profile value and channel

Values digitised(const std::vector<double>& levels) {
  Values values;
  for (const double level : levels) values.push_back(digitise(level));
  return values;
}

}  // namespace

TouchChip::TouchChip(Panel& panel, const TouchChipSettings& settings)
    : panel_(panel), settings_(settings), channel_signals_(settings.self_channels) {}

void TouchChip::obey(uint32_t frequency, uint32_t kind) {
  frequency_ = frequency;
  kind_ = kind;
}

TouchFrame TouchChip::next_frame() {
  scan_ = panel_.scan(static_cast<int>(frequency_));
  TouchFrame frame = {.number = ++frame_number_,
                      .kind = kind_,
                      .frequency = frequency_,
                      .rows = static_cast<uint32_t>(panel_.rows() + settings_.extra_rows),
                      .columns = static_cast<uint32_t>(panel_.cols()),
                      .form = settings_.form};
  if (kind_ == noise_scan) {
    frame.blocks[image_block] = digitised(scan_.noise);
    return frame;
  }
  frame.blocks = measure(false);
  if (std::exchange(baseline_due_, false)) frame.baseline = measure(true);
  return frame;
}

Blocks TouchChip::measure(bool bare) const {
  const double presence = bare ? 0 : 1;
  const size_t nodes = scan_.signal.size();
  const size_t columns = panel_.cols();
  std::vector<double> image;
  std::vector<double> row_profile(panel_.rows(), self_baseline);
  std::vector<double> column_profile(columns, self_baseline);
  for (size_t node = 0; node < nodes; ++node) {
    const double signal = presence * scan_.signal[node];
    image.push_back(scan_.baseline[node] + signal + presence * scan_.noise[node]);
    row_profile[node / columns] += signal;
    column_profile[node % columns] += signal;
  }
  for (size_t extra = 0; extra < settings_.extra_rows * columns; ++extra) {
    image.push_back(presence * scan_.noise[extra % nodes]);
  }

  Blocks blocks = {{image_block, digitised(image)}};
  if (settings_.profiles) {
    blocks[row_profile_block] = digitised(row_profile);
    blocks[column_profile_block] = digitised(column_profile);
  }
  std::vector<double> channels;
  for (const int signal : channel_signals_) {
    channels.insert(channels.end(), settings_.samples_per_channel,
                    self_baseline + presence * signal);
  }
  if (!channels.empty()) blocks[self_channel_block] = digitised(channels);
  return blocks;
}

}  // namespace vexa::standin
