/*
 * Turns the registers of a FrontEnd and one Scan of the panel into 16-bit samples. Both measuring
 * functions build a Measurement, which picks its sense columns and then works out what each drive
 * channel adds to them. In a step, drive() sums those charges with the sign from the sequence
 * memory, and end_step() must follow to turn the sums into one row and clear them. A step that
 * drives nothing yields noise. take_samples() comes last, since it moves the result out.
 */
#include "standins/chip/front_end.h"

#include <algorithm>

namespace vexa::standin {
namespace {

constexpr int phase_steps = 32;
constexpr int cor_steps = 128;
constexpr int waveform_crest = 27;  // its place in a phase table that is not rotated
constexpr int waveform_middle = 128;
constexpr double phase_loss = 0.25;             // of the response, far from a best phase
constexpr double offset_phase_loss = 1.0 / 48;  // of the cancellation
constexpr double free_running_cancellation = 0.5;
constexpr uint16_t split_enabled = 0x100;
constexpr uint16_t main_rows_mask = 0x3F;

// The clamp lets the last word carry more than bits_per_word channels. With the VX3330's three
// sense words of ten bits, channel 35 is bit 15 of word 2.
bool enabled(const EnableRegister& layout, std::span<const uint16_t> mask, int channel) {
  const int word = std::min(channel / layout.bits_per_word, layout.words - 1);
  return (mask[word] >> (channel - word * layout.bits_per_word) & 1) != 0;
}

// The ends are exclusive: with 8, 16, 24 and 32, channel 7 is in group 0 and channel 8 in group 1.
// A channel must lie below the last end, or the result is 4.
int group_of(const GroupRegisters& registers, int channel) {
  const auto& ends = registers.group_ends;
  return static_cast<int>(std::upper_bound(ends.begin(), ends.end(), channel) - ends.begin());
}

// 1 at the best setting. Half of the loss comes with the first step away from it, so that the peak
// stands clear of noise and of rounding.
double resonance(int setting, int best, int period, double loss) {
  // The mask wraps negative differences too, so the period must be a power of two. Setting 31
  // against best 5 in 32 steps is 26 ahead, or 6 the short way round.
  const int ahead = (setting - best) & (period - 1);
  const int distance = std::min(ahead, period - ahead);
  return 1 - loss * distance / (distance + 1);
}

double tx_response(const FrontEnd& front_end, int channel) {
  const int group = group_of(front_end.map.tx_phases, channel);
  return resonance(front_end.memory[front_end.map.tx_phases.address + group],
                   front_end.optimum.tx_phases[group], phase_steps, phase_loss);
}

double cor_response(const FrontEnd& front_end, int channel, bool split) {
  const int group = group_of(front_end.map.cor_phases, channel);
  const int word = front_end.memory[front_end.map.cor_phases.address + group];
  const auto& best = split ? front_end.optimum.split_cor_phases : front_end.optimum.cor_phases;
  // The main part can pass the whole word, because resonance() keeps seven bits of the difference
  // and the high byte drops out.
  return resonance(split ? word >> 8 : word, best[group], cor_steps, phase_loss);
}

// The low bytes of the phase table serve the lower half of the sense channels.
double cancellation(const FrontEnd& front_end, int channel, bool split) {
  const RegisterMap& map = front_end.map;
  const Optimum& optimum = front_end.optimum;
  const int half = channel / (map.sense_channels / 2);
  const auto level = [half](uint16_t word) { return word >> (8 * half) & 0xFF; };
  const auto table = front_end.words(map.phase_table, phase_steps);
  const auto crest = std::ranges::max_element(table, {}, level);
  // A flat or cleared table has no crest above the middle and cancels nothing, whatever the
  // offsets are.
  if (level(*crest) <= waveform_middle) return 0;

  // The rotation runs from -27 to 4 and is compared modulo 32: a crest at index 1 gives -26, which
  // matches a best phase of 6.
  const int rotation = static_cast<int>(crest - table.begin()) - waveform_crest;
  const int phase = split ? front_end.memory[map.split_phase] : rotation;
  const int best_phase = split ? optimum.split_offset_phase : optimum.offset_phases[half];
  return nominal_coupling * front_end.channel_offsets[channel] / optimum.offsets[channel] *
         resonance(phase, best_phase, phase_steps, offset_phase_loss) *
         (front_end.runs_free() ? free_running_cancellation : 1);
}

bool in_split_part(const FrontEnd& front_end, int row) {
  if (front_end.map.split_control == 0) return false;
  const uint16_t control = front_end.memory[front_end.map.split_control];
  return (control & split_enabled) != 0 && row >= (control & main_rows_mask);
}

double health(const Defects& defects, int row, int col) {
  if (row == defects.open_drive_line || col == defects.open_sense_line) return 0;
  return row == defects.bad_pixel_row && col == defects.bad_pixel_col ? bad_pixel_share : 1;
}

int polarity(const FrontEnd& front_end, int step, int channel) {
  const SequenceMemory& sequence = front_end.map.sequence;
  const int slot = channel + sequence.unused_slots;
  // On the VX3330, channel 0 has slot 4, so step 0 reads bits 8 and 9 of word 0x2006. Channel 4
  // has slot 8 and moves to bits 0 and 1 of 0x2005.
  const int address = sequence.address + (step + 1) * sequence.words_per_step - 1 - slot / 8;
  const int code = front_end.memory[address] >> (slot % 8 * 2) & 3;
  if (code == 0 || code == 3) return 0;
  return code == sequence.positive_code ? 1 : -1;
}

// One scan of the panel as a set of sense channels sees it, summed up one step after the other.
class Measurement {
 public:
  Measurement(const FrontEnd& front_end, const Scan& scan, std::span<const uint16_t> sense_mask)
      : front_end_(front_end), scan_(scan) {
    // The columns must be chosen and sorted before charges_ is sized and filled, because its
    // layout follows their order. Drive channels without a line on the panel keep zero charges.
    choose_columns(sense_mask);
    sums_.resize(columns_.size());
    charges_.resize(front_end.map.drive_channels * columns_.size());
    for (int channel = 0; channel < front_end.map.drive_channels; ++channel) {
      if (front_end.wiring.drive[channel] < front_end.rows) measure_line(channel);
    }
  }

  void drive(int channel, int sign) {
    // Returning before driven_ is set lets a step whose signs are all 0 count as undriven and
    // collect noise.
    if (sign == 0) return;
    const double* charges = charges_.data() + channel * columns_.size();
    for (size_t i = 0; i < sums_.size(); ++i) sums_[i] += sign * charges[i];
    driven_ = true;
  }

  void end_step() {
    if (!driven_) pick_up_noise();
    for (double& sum : sums_) {
      samples_.push_back(digitise(sum));
      sum = 0;
    }
    driven_ = false;
  }

  Samples take_samples() { return std::move(samples_); }

 private:
  struct Column {
    int line;
    std::array<double, 2> response;  // in the main part, and in the split part
    std::array<double, 2> cancellation;
  };

  void choose_columns(std::span<const uint16_t> sense_mask) {
    const RegisterMap& map = front_end_.map;
    for (int channel = 0; channel < map.sense_channels; ++channel) {
      if (!enabled(map.sense_enable, sense_mask, channel)) continue;
      Column& column = columns_.emplace_back(Column{front_end_.wiring.sense[channel]});
      for (const bool split : {false, true}) {
        column.response[split] = cor_response(front_end_, channel, split);
        column.cancellation[split] = cancellation(front_end_, channel, split);
      }
    }
    if (map.sorts_samples_by_line) std::ranges::stable_sort(columns_, {}, &Column::line);
  }

  // Half of what each node shows, since decoding doubles it.
  void measure_line(int channel) {
    const int row = front_end_.wiring.drive[channel];
    const bool split = in_split_part(front_end_, row);
    const double tx = tx_response(front_end_, channel);
    for (size_t i = 0; i < columns_.size(); ++i) {
      const Column& column = columns_[i];
      // A column off the panel keeps its zero charge but still yields a sample, so all rows have
      // the same length.
      if (column.line >= front_end_.cols) continue;
      const int node = row * front_end_.cols + column.line;
      const double coupling = (nominal_coupling + scan_.baseline[node] - scan_.signal[node]) *
                              health(front_end_.defects, row, column.line);
      // At the best settings of a single scan, without baseline or noise, a signal of 100 leaves a
      // coupling of 2300 against a cancellation of 2400. The charge is 100, and 50 is stored.
      const double charge = tx * column.response[split] * (column.cancellation[split] - coupling);
      charges_[channel * columns_.size() + i] = (charge + scan_.noise[node]) / 2;
    }
  }

  // With nothing driven, a sense line still collects the noise of all its nodes, in phases that
  // differ from step to step.
  void pick_up_noise() {
    for (int row = 0; row < front_end_.rows; ++row) {
      // The unsigned product wraps, and the state starts at 0 in each Measurement, so the same
      // steps repeat the same signs. One sign serves a whole row of nodes.
      scramble_ = scramble_ * 1664525 + 1013904223;
      const int sign = scramble_ >> 31 ? 1 : -1;
      for (size_t i = 0; i < columns_.size(); ++i) {
        const int line = columns_[i].line;
        if (line < front_end_.cols) sums_[i] += sign * scan_.noise[row * front_end_.cols + line];
      }
    }
  }

  const FrontEnd& front_end_;
  const Scan& scan_;
  std::vector<Column> columns_;
  std::vector<double> charges_;  // drive channel by drive channel
  std::vector<double> sums_;
  bool driven_ = false;
  uint32_t scramble_ = 0;
  Samples samples_;
};

std::vector<uint8_t> ascending_lines(int channels, int lines, int first_skipped, int skipped) {
  std::vector<uint8_t> wires(channels, Wiring::unused);
  for (int line = 0; line < lines; ++line) {
    const int channel = line < first_skipped ? line : line + skipped;
    if (channel < channels) wires[channel] = static_cast<uint8_t>(line);
  }
  return wires;
}

}  // namespace

// Drive channels 15 and 16 of a VX3310 share their pins with sense channels 9 and 10.
Wiring plain_wiring(ChipKind kind, int rows, int cols) {
  const RegisterMap& map = register_map(kind);
  const int shared_pins = kind == ChipKind::vx3310 ? 2 : 0;
  const bool pins_drive = rows > map.drive_channels - shared_pins;
  return {ascending_lines(map.drive_channels, rows, 15, pins_drive ? 0 : shared_pins),
          ascending_lines(map.sense_channels, cols, 9, pins_drive ? shared_pins : 0)};
}

Samples measure_sequence(const FrontEnd& front_end, const Scan& scan,
                         std::span<const uint16_t> sense_mask, int steps) {
  const EnableRegister& layout = front_end.map.drive_enable;
  std::vector<int> channels;
  for (int channel = 0; channel < front_end.map.drive_channels; ++channel) {
    if (enabled(layout, front_end.words(layout.address, layout.words), channel)) {
      channels.push_back(channel);
    }
  }

  Measurement measurement(front_end, scan, sense_mask);
  for (int step = 0; step < steps; ++step) {
    // Clearing the list keeps polarity() from reading sequence steps past the panel's rows, so the
    // remaining steps take the noise path.
    if (step == front_end.rows) channels.clear();
    for (const int channel : channels) {
      measurement.drive(channel, polarity(front_end, step, channel));
    }
    measurement.end_step();
  }
  return measurement.take_samples();
}

Samples measure_each_drive_line(const FrontEnd& front_end, const Scan& scan) {
  const EnableRegister& layout = front_end.map.sense_enable;
  Measurement measurement(front_end, scan, front_end.words(layout.address, layout.words));
  for (int channel = 0; channel < front_end.map.drive_channels; ++channel) {
    // The drive enable register is not consulted, so a wired channel gets its row even when
    // disabled there. If its code in step 0 does not drive, that row is noise.
    if (front_end.wiring.drive[channel] == Wiring::unused) continue;
    measurement.drive(channel, polarity(front_end, 0, channel));
    measurement.end_step();
  }
  return measurement.take_samples();
}

}  // namespace vexa::standin
