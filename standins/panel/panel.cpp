/*
 * Simulates scans as a sum of parts: a fixed spread for each node, the shapes of the objects, and
 * seeded noise. scan holds the lock while it measures and then advances the drift and the objects,
 * so a scan sees one consistent state. The measuring helpers take no lock and rely on scan for it.
 * Random numbers come from a single sequence, so the order of the draws is part of the result.
 */
#include "standins/panel/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa::standin {
namespace {

// exp(-x) as (1 - x / 1024)^1024: the C libraries disagree in the last bit of the real one.
double decay(double x) {
  // The value here is only about 1e-7. Past x = 2048 the base would fall below -1, and the
  // squarings would make it grow.
  if (x > 16) return 0;
  double value = 1 - x / 1024;
  for (int squaring = 0; squaring < 10; ++squaring) value *= value;
  return value;
}

double signal_of(const Object& object, int row, int col) {
  const double rows_away = row - object.row;
  const double cols_away = col - object.col;
  const double distance = std::sqrt(rows_away * rows_away + cols_away * cols_away);
  // Within the plateau the flank is 0 and the strength full. A finger of strength 1000 one pitch
  // from a node has a flank of 1 / 0.9 there and gives about 539.
  const double flank = std::max(0.0, distance - object.plateau) / object.sigma;
  return object.strength * decay(flank * flank / 2);
}

}  // namespace

Object Object::moving(double rows_per_scan, double cols_per_scan) const {
  return {row, col, strength, sigma, plateau, rows_per_scan, cols_per_scan};
}

Object finger(double row, double col, double strength) { return {row, col, strength, 0.9, 0}; }
Object palm(double row, double col, double strength) { return {row, col, strength, 1.0, 4}; }
Object water(double row, double col, double strength) { return {row, col, strength, 0.8, 1.5}; }

int16_t digitise(double level) {
  // Halves round up: 2.5 gives 3, and -2.5 gives -2. The clamp has to come before the cast, which
  // is undefined for a value out of range.
  return static_cast<int16_t>(std::clamp<double>(std::floor(level + 0.5), INT16_MIN, INT16_MAX));
}

Panel::Panel(int rows, int cols, uint64_t seed)
    : rows_(rows), cols_(cols), random_state_(seed), node_spread_(rows * cols) {
  // Drawn once, before any noise, so the spread depends only on the seed and the number of nodes.
  for (double& spread : node_spread_) spread = uniform();
}

void Panel::set_conditions(const Conditions& conditions) {
  const platform::Guard guard(lock_);
  conditions_ = conditions;
}

void Panel::place(const std::vector<Object>& objects) {
  const platform::Guard guard(lock_);
  objects_ = objects;
}

std::vector<Object> Panel::objects() const {
  const platform::Guard guard(lock_);
  return objects_;
}

Scan Panel::scan(int frequency) {
  const platform::Guard guard(lock_);
  // The baseline starts as a copy of the spreads, which the loop turns into levels: a spread of
  // 0.5 with baseline 5000 and baseline_spread 10 gives 5005 before drift.
  Scan scan{node_spread_, measure_signal(), measure_noise(frequency), objects_};
  for (double& node : scan.baseline) {
    node = conditions_.baseline + node * conditions_.baseline_spread + drifted_;
  }
  // Comes after the levels are made, so the first scan shows no drift. New conditions do not reset
  // the sum.
  drifted_ += conditions_.drift;
  for (Object& object : objects_) {
    object.row += object.row_step;
    object.col += object.col_step;
  }
  return scan;
}

// From -1 to 1, by SplitMix64.
double Panel::uniform() {
  uint64_t bits = random_state_ += 0x9E3779B97F4A7C15;
  bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
  bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
  return static_cast<int32_t>((bits ^ bits >> 31) >> 32) / 2147483648.0;
}

// Three uniform numbers sum to a bell of variance 1 that never passes 3.
double Panel::normal(double rms) {
  // Draws nothing, so noise that is switched off does not advance the random sequence.
  if (rms == 0) return 0;
  double sum = 0;
  for (int term = 0; term < 3; ++term) sum += uniform();
  return sum * rms;
}

double Panel::node_noise_rms(int frequency) const {
  double variance = conditions_.noise_rms * conditions_.noise_rms;
  for (const Interference& source : conditions_.interference) {
    // With frequency 100, width 4 and rms 8, a scan at 99 has a nearness of 3 and gets an rms of
    // 6. Variances add, so a noise_rms of 8 makes that 10 in all.
    const int nearness = std::max(0, source.width - std::abs(frequency - source.frequency));
    const double rms = source.rms * nearness / source.width;
    variance += rms * rms;
  }
  return std::sqrt(variance);
}

std::vector<double> Panel::measure_signal() const {
  std::vector<double> signal(rows_ * cols_);
  for (const Object& object : objects_) {
    // From 6 sigma beyond the plateau, decay gets 18 or more, which is past its cutoff of 16, so
    // the skipped nodes would get 0 anyway.
    const double reach = object.plateau + 6 * object.sigma;
    for (int row = 0; row < rows_; ++row) {
      if (std::abs(row - object.row) > reach) continue;
      for (int col = 0; col < cols_; ++col) {
        if (std::abs(col - object.col) > reach) continue;
        signal[row * cols_ + col] += signal_of(object, row, col);
      }
    }
  }
  return signal;
}

std::vector<double> Panel::measure_noise(int frequency) {
  std::vector<double> col_noise(cols_);
  for (double& noise : col_noise) noise = normal(conditions_.col_noise_rms);

  const double rms = node_noise_rms(frequency);
  std::vector<double> noise(rows_ * cols_);
  for (int row = 0; row < rows_; ++row) {
    const double row_noise = normal(conditions_.row_noise_rms);
    for (int col = 0; col < cols_; ++col) {
      noise[row * cols_ + col] = row_noise + col_noise[col] + normal(rms);
    }
  }
  return noise;
}

}  // namespace vexa::standin
