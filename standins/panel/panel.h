// A touch panel as physics sees it: what lies on it, and what each node then measures. The chip
// models turn its scans into their own frames, and tests compare reports with its ground truth.
// A panel gives the same bits on every platform, and any thread may use it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sync.h"

namespace vexa::standin {

// Something on the glass. Distances are in node pitches, with node (r, c) at row r, column c.
struct Object {
  double row = 0;
  double col = 0;
  double strength = 0;  // counts at the centre; water is negative
  double sigma = 0;     // the width of its Gaussian flank
  double plateau = 0;   // the radius of its flat top
  double row_step = 0;  // movement from one scan to the next
  double col_step = 0;

  Object moving(double rows_per_scan, double cols_per_scan) const;
};

Object finger(double row, double col, double strength = 1000);
Object palm(double row, double col, double strength = 1000);
Object water(double row, double col, double strength = -300);

// Noise that is strongest at one scan frequency and falls to nothing `width` away from it.
// Frequencies are in the unit that the chip model scans with.
struct Interference {
  int frequency = 0;
  int width = 1;
  double rms = 0;
};

// All in counts.
struct Conditions {
  double baseline = 0;
  double baseline_spread = 0;  // each node's baseline is off by up to this, for good
  double drift = 0;            // added to every baseline at each scan
  double noise_rms = 0;        // independent for each node
  double row_noise_rms = 0;    // common to the nodes of a row
  double col_noise_rms = 0;    // common to the nodes of a column
  std::vector<Interference> interference;
};

// One scan, node by node, row by row. The chip decides with which sign a touch shows.
struct Scan {
  std::vector<double> baseline;
  std::vector<double> signal;
  std::vector<double> noise;
  std::vector<Object> objects;  // where they were
};

// As a chip's converter takes a level: to the nearest count, within 16 bits.
int16_t digitise(double level);

class Panel {
 public:
  Panel(int rows, int cols, uint64_t seed = 1);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  void set_conditions(const Conditions& conditions);
  // Replaces everything on the glass.
  void place(const std::vector<Object>& objects);
  void lift() { place({}); }
  // Where the next scan will find them.
  std::vector<Object> objects() const;

  // Measures every node, then lets the objects move and the baseline drift by one step.
  Scan scan(int frequency = 0);

 private:
  double uniform();
  double normal(double rms);
  double node_noise_rms(int frequency) const;
  std::vector<double> measure_signal() const;
  std::vector<double> measure_noise(int frequency);

  const int rows_;
  const int cols_;
  mutable platform::Lock lock_;
  uint64_t random_state_;
  std::vector<double> node_spread_;  // -1 to 1
  Conditions conditions_;
  std::vector<Object> objects_;
  double drifted_ = 0;
};

}  // namespace vexa::standin
