// Looks for a quieter scan frequency when noise rises. docs/touch-libraries.md has the diagram.
#pragma once

#include "ZNR50H/config/touch_config.h"
#include "ZNR50H/output/touch_output.h"
#include "ZNR50H/records/capture.h"
#include "ZNR50H/search/frequency_list.h"
#include "ZNR50H/search/noise_history.h"

namespace vexa::touch {

// The host sees these numbers as the running word.
enum class SearchState : int16_t {
  idle,
  measuring,
  verify,
  wait_for_switch,
  restart,
  switch_back_probe,
};

// What the search learns from one frame.
struct SearchInput {
  Ticks clock = 0;
  uint16_t frequency = 0;
  bool noise_scan = false;
  uint16_t noise = 0;  // the image noise of a noise scan, the profile noise of a touch scan
  int activity = 0;    // the largest magnitude of the delta
  int noise_metric = 0;
};

struct FrequencySearch {
  const TouchLibConfig& config;
  NoiseHistory history = {};
  FrequencyList candidates = {};

  SearchState state = SearchState::idle;
  int16_t running = 0;         // the state's number, unless a replayed record says otherwise
  bool hold = false;           // a verification is pending, and reports are held back
  bool probe_pending = false;  // no step sets it; switching the search on or off clears it

  // The scan that the state waits for.
  uint16_t awaited_frequency = 0;
  uint16_t awaited_kind = 0;
  int other_frames = 0;
  int good_frames = 0;

  bool searched = false;
  bool alternate_order = false;
  Ticks start_clock = 0;
  Ticks switch_clock = 0;
  uint16_t home_frequency = 0;  // where the search or the probe began

  uint16_t best_frequency = 0;
  uint32_t best_noise = 0;
  int64_t noise_bound = 0;

  uint16_t target_frequency = 0;
  uint32_t target_noise = 0;
  int16_t target_margin = 0;
  uint8_t margins_valid = 0;
  uint8_t moved = 0;  // the target lies in the next range
};

bool is_valid(const FreqSearchConfig& config);

// Touch scans that come while a probe is pending are not processed.
inline bool is_probe_pending(const FrequencySearch& search) { return search.probe_pending; }

// Abandons a search. What is known about the noise stays.
void reset_frequency_search(FrequencySearch& search);

// Completes `frame` with the noise on the extra rows of a touch scan, and records it.
void measure_profile_noise(FrequencySearch& search, SearchInput& frame, Image extra_rows,
                           Samples scratch);

void frequency_search_step(FrequencySearch& search, const SearchInput& frame,
                           SearchRequest& request);

// The two state records of the capture list, and the way back from their payloads.
void capture_search_status(CaptureList& list, const FrequencySearch& search);
void capture_search_params(CaptureList& list, const FrequencySearch& search);
void restore_search_status(FrequencySearch& search, Bytes payload);
void restore_search_params(FrequencySearch& search, Bytes payload);

}  // namespace vexa::touch
