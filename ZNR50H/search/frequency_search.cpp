/*
 * Looks for a quieter frequency when a signal is present and noise is high, as a state machine
 * that advances by at most one step per frame. measure_profile_noise() fills in the frame's noise,
 * then frequency_search_step() reads it and may write a request for the next scan. From idle, a
 * search measures its candidates one by one, may wait in verification for a good moment, and ends
 * when a touch scan arrives at the target. A probe from idle tests whether the first range is
 * quiet again and rejoins the same path. The steps share their results through FrequencySearch.
 */
#include "ZNR50H/search/frequency_search.h"

#include <algorithm>
#include <cstdlib>

#include "ZNR50H/records/record_format.h"
#include "common/fixed_point.h"
#include "variant.h"

namespace vexa::touch {
namespace {

// A request is repeated after this many frames that are not the scan it asked for.
constexpr int repeat_frames = 10;

// One call of frequency_search_step().
struct Step {
  FrequencySearch& search;
  const FreqSearchConfig& config;
  const SearchInput& frame;
  SearchRequest& request;
};

bool has_signal(const FrequencySearch& search, const SearchInput& frame) {
  return frame.activity >= search.config.processor.detection.peak_threshold;
}

bool hop_dwell_elapsed(const Step& step, Ticks since, int64_t interval_ms) {
  // Multiplies before dividing, as 500 / 1000 on its own would turn half a second into 0.
  return step.frame.clock - since >= interval_ms * ticks_per_second / 1000;
}

// noise * factor, but at least `minimum`. Whatever the factor is, the result is a number.
uint32_t margin_for(uint32_t noise, float factor, uint32_t minimum) {
  const float scaled = static_cast<float>(noise) * factor;
  // Written as a negation so that NaN, which fails every comparison, also gives the minimum. The
  // later test against 2^32 keeps the conversion in range. With factor 1.5 and minimum 100, noise
  // 200 gives 300 and noise 40 gives 100.
  if (!(scaled > 0)) return minimum;
  return std::max(minimum, scaled < 0x1p32f ? static_cast<uint32_t>(scaled) : UINT32_MAX);
}

// The list begins range_count steps up: a count of 3 and a step of 8 give 24.
uint16_t first_candidate(const FreqSearchConfig& config) {
  return low16(int64_t{config.range_count} * config.range_step);
}

// A touch scan leaves the candidate fields as frequency_search_step() cleared them.
void write_request(SearchRequest& request, uint16_t frequency, uint16_t kind) {
  request.valid = true;
  request.frequency_index = frequency;
  request.scan_kind = kind;
  if (kind == scan_kind::noise) {
    request.candidate_count = 1;
    request.candidates[0] = frequency;
  }
}

// The state and the running word that is reported change together here. Clearing the count gives a
// new request its full ten frames before it is repeated.
void enter(FrequencySearch& search, SearchState state) {
  search.state = state;
  search.running = static_cast<int16_t>(state);
  search.other_frames = 0;
}

// Remembers what was asked for, so that awaited_scan_came() can recognise the answer or repeat the
// request unchanged.
void await_scan(Step& step, SearchState state, uint16_t frequency, uint16_t kind) {
  enter(step.search, state);
  step.search.awaited_frequency = frequency;
  step.search.awaited_kind = kind;
  write_request(step.request, frequency, kind);
}

bool is_time_to_repeat(FrequencySearch& search) {
  // Counts 1 to 9 and then 0, so the tenth call returns true.
  search.other_frames = (search.other_frames + 1) % repeat_frames;
  return search.other_frames == 0;
}

// Whether the frame is the awaited scan. Every tenth other frame repeats the request.
bool awaited_scan_came(Step& step) {
  FrequencySearch& search = step.search;
  // The kind must match as well as the frequency, because touch frames at the same frequency may
  // still arrive after a noise scan was requested.
  if (step.frame.frequency == search.awaited_frequency &&
      step.frame.noise_scan == (search.awaited_kind == scan_kind::noise)) {
    return true;
  }
  if (is_time_to_repeat(search)) {
    write_request(step.request, search.awaited_frequency, search.awaited_kind);
  }
  return false;
}

// The caller has set target_frequency by now.
void switch_to_target(Step& step) {
  await_scan(step, SearchState::wait_for_switch, step.search.target_frequency, scan_kind::touch);
}

// The first frame at a new frequency becomes the baseline, so the switch should wait for a moment
// when the panel is bare. That is watched for at the frequency which has a baseline.
void start_verification(Step& step) {
  step.search.good_frames = 0;
  await_scan(step, SearchState::verify, step.search.home_frequency, scan_kind::touch);
}

void start_frequency_search(Step& step) {
  FrequencySearch& search = step.search;
  if (!search.alternate_order) {
    // Reads the start of the previous search, so start_clock must not be updated before the order
    // is chosen. A recheck soon after that search reverses the list, a later one shuffles it.
    list_ascending(search.candidates, first_candidate(step.config), step.config.candidate_count);
  } else if (hop_dwell_elapsed(step, search.start_clock, step.config.shuffle_interval_ms)) {
    list_shuffled(search.candidates, step.frame.clock);
  } else {
    list_reversed(search.candidates);
  }
  search.searched = true;
  search.start_clock = step.frame.clock;
  search.home_frequency = step.frame.frequency;
  await_scan(step, SearchState::measuring, search.candidates.current(), scan_kind::noise);
}

void start_switch_back_probe(Step& step) {
  // Set when the probe starts, so that even a failed probe puts off the next one by the retrigger
  // time.
  step.search.switch_clock = step.frame.clock;
  step.search.home_frequency = step.frame.frequency;
  await_scan(step, SearchState::switch_back_probe, first_candidate(step.config), scan_kind::noise);
}

void set_search_target(FrequencySearch& search, const FreqSearchConfig& config) {
  const uint32_t margin =
      margin_for(search.best_noise, config.target_margin_factor, config.target_margin_minimum);
  search.target_frequency = search.best_frequency;
  search.target_noise = search.best_noise;
  // Limited to what the 16-bit field, and the record made from it, can hold.
  search.target_margin = static_cast<int16_t>(std::min<uint32_t>(margin, INT16_MAX));
  search.margins_valid = true;
}

void finish_search_step(Step& step) {
  FrequencySearch& search = step.search;
  // Verification delays the switch only if the best noise is still considerable and the frequency
  // would really change. Otherwise there is nothing to wait for.
  if (step.config.verify_enable && search.best_noise > step.config.verify_best_noise &&
      search.best_frequency != search.home_frequency) {
    // Goes out with every request until step_verify() clears it.
    search.hold = true;
    start_verification(step);
  } else {
    switch_to_target(step);
  }
}

void finish_search(Step& step) {
  FrequencySearch& search = step.search;
  const FreqSearchConfig& config = step.config;
  // The level above which a good result is later doubted. Best noise 100, factor 0.5 and margin 30
  // give 150.
  search.noise_bound = int64_t{search.best_noise} +
                       margin_for(search.best_noise, config.bound_factor, config.bound_margin);
  search.moved = config.range_count >= 2 && search.best_noise >= config.range_move_noise;
  // Must precede set_search_target(), which copies the frequency. With 8 candidates, a best of 19
  // becomes 27, outside the list just measured, while the noise remembered is still that of 19.
  if (search.moved) search.best_frequency = low16(search.best_frequency + config.candidate_count);
  set_search_target(search, config);
  finish_search_step(step);
}

// The first test applies at all times. The others need margins_valid, which is set with a new
// target and cleared once the switch to it is complete.
bool noise_exceeds_limit(const FrequencySearch& search, const SearchInput& frame) {
  const int64_t margin = search.target_margin;
  if (frame.noise >= search.best_noise + margin) return true;
  if (!search.margins_valid) return false;
  if (frame.frequency == search.target_frequency && frame.noise >= search.target_noise + margin) {
    return true;
  }
  const NoiseHistory& history = search.history;
  // A quiet history can differ in either direction: with target noise 100 and margin 40, a peak of
  // 141 or of 59 exceeds the limit.
  return history.quiet && history.frequency == search.target_frequency &&
         std::abs(int64_t{history.peak} - search.target_noise) > margin;
}

// The last search promised little noise, and there is much more.
bool last_result_is_doubtful(const Step& step) {
  if constexpr (!variant::rechecks_in_alternate_order) return false;
  return step.search.searched && step.search.best_noise < step.config.good_noise &&
         step.search.noise_bound < step.frame.noise;
}

// Trigger noise is needed in every case. Beyond that, the first search starts at once, while later
// ones wait for the retrigger time unless the noise contradicts the last result.
bool search_is_due(const Step& step) {
  const FrequencySearch& search = step.search;
  return step.frame.noise >= step.config.trigger_noise &&
         (!search.searched ||
          hop_dwell_elapsed(step, search.start_clock, step.config.retrigger_ms) ||
          noise_exceeds_limit(search, step.frame) || last_result_is_doubtful(step));
}

// Worth trying only after a search has moved to the other range, and only while the history shows
// no noise. step_idle() asks this after it has found that no search is due.
bool probe_is_due(const Step& step) {
  const FrequencySearch& search = step.search;
  return step.config.probe_enable && search.moved && step.config.range_count > 1 &&
         search.history.quiet && noise_level(search.history, search.config.noise) == 0 &&
         (hop_dwell_elapsed(step, search.switch_clock, step.config.retrigger_ms) ||
          noise_exceeds_limit(search, step.frame));
}

// The enable flag is tested only here, so it prevents a new search or probe but does not stop one
// already begun.
void step_idle(Step& step) {
  if (!step.config.enable) return;
  if (step.frame.noise_scan) {
    // Nobody asked for these: bring the chip back to scanning touches.
    if (is_time_to_repeat(step.search)) {
      write_request(step.request, step.frame.frequency, scan_kind::touch);
    }
    return;
  }
  if (!has_signal(step.search, step.frame)) return;
  if (search_is_due(step)) {
    // Must be set first, since start_frequency_search() picks the order by it.
    step.search.alternate_order = last_result_is_doubtful(step);
    start_frequency_search(step);
  } else if (probe_is_due(step)) {
    start_switch_back_probe(step);
  }
}

void step_measuring(Step& step) {
  if (!awaited_scan_came(step)) return;
  FrequencySearch& search = step.search;
  FrequencyList& candidates = search.candidates;
  const uint16_t noise = store_measurement(candidates, step.frame.noise);
  // The first candidate replaces the best of the previous search whatever its noise. On a tie the
  // earlier candidate stays.
  if (candidates.position == 0 || noise < search.best_noise) {
    search.best_noise = noise;
    search.best_frequency = candidates.current();
  }
  // The position moves on before either test. A candidate quiet enough ends the pass, and the rest
  // are not measured.
  if (++candidates.position == candidates.count ||
      search.best_noise < step.config.early_stop_noise) {
    finish_search(step);
  } else {
    await_scan(step, SearchState::measuring, candidates.current(), scan_kind::noise);
  }
}

// A bare panel ends verification at once. In variants that count good frames, a run of
// verify_frames frames within the noise limit does so too, and one noisy frame starts the run
// again: with 3, the sequence good, good, noisy needs three more.
bool verification_is_over(Step& step) {
  const FreqSearchConfig& config = step.config;
  const bool panel_is_bare = int64_t{step.frame.activity} < config.verify_activity_gate ||
                             step.frame.noise_metric < config.verify_metric_gate;
  if (panel_is_bare) return true;
  if constexpr (!variant::good_frames_end_verification) return false;
  if (step.frame.noise > config.verify_noise_limit) {
    step.search.good_frames = 0;
    return false;
  }
  return ++step.search.good_frames >= config.verify_frames;
}

void step_verify(Step& step) {
  // The order matters: verification_is_over() counts good frames, and a frame that was not awaited
  // must not be counted.
  if (!awaited_scan_came(step) || !verification_is_over(step)) return;
  // The request takes its hold after the step, so the request for the switch already goes out
  // without it.
  step.search.hold = false;
  step.search.switch_clock = step.frame.clock;
  switch_to_target(step);
}

// A touch frame at the target frequency proves that the switch has happened. Until one comes, the
// request is repeated.
void step_wait_for_switch(Step& step) {
  if (!awaited_scan_came(step)) return;
  step.search.margins_valid = false;
  enter(step.search, SearchState::idle);
}

void step_switch_back_probe(Step& step) {
  if (!awaited_scan_came(step)) return;
  FrequencySearch& search = step.search;
  // If the probed frequency is quiet it becomes the target, and verification goes on at the old
  // frequency first. Otherwise the old frequency is the target, which ends the noise scans and
  // returns to touch scans there.
  if (step.frame.noise < step.config.quiet_probe_noise) {
    search.moved = false;
    search.target_frequency = step.frame.frequency;
    start_verification(step);
  } else {
    search.target_frequency = search.home_frequency;
    switch_to_target(step);
  }
}

// A field that a short payload does not reach keeps its value.
template <typename Field>
void restore_field(WireReader& payload, Field& field) {
  payload.array(std::span(&field, 1));
}

}  // namespace

bool is_valid(const FreqSearchConfig& config) {
  return config.candidate_count >= 1 && config.candidate_count <= max_frequencies;
}

// Results and clocks of the last search stay, so the retrigger time still runs from its start.
void reset_frequency_search(FrequencySearch& search) {
  enter(search, SearchState::idle);
  search.hold = false;
}

// Comes before frequency_search_step() for the same frame, because the step judges both this noise
// and the history extended here.
void measure_profile_noise(FrequencySearch& search, SearchInput& frame, Image extra_rows,
                           Samples scratch) {
  frame.noise = profile_noise(extra_rows, scratch);
  record_noise_sample(search.history, {frame.noise, frame.clock}, frame.frequency,
                      has_signal(search, frame));
}

void frequency_search_step(FrequencySearch& search, const SearchInput& frame,
                           SearchRequest& request) {
  // Cleared on each call, so that a request from an earlier frame is not taken for a new one.
  request = {};
  Step step{search, search.config.search, frame, request};
  switch (search.state) {
    case SearchState::idle: step_idle(step); break;
    case SearchState::measuring: step_measuring(step); break;
    case SearchState::verify: step_verify(step); break;
    case SearchState::wait_for_switch: step_wait_for_switch(step); break;
    // Begins a search with whatever frame comes, without waiting for a scan or checking the noise.
    case SearchState::restart: start_frequency_search(step); break;
    case SearchState::switch_back_probe: step_switch_back_probe(step); break;
  }
  // Read last, because the step may have just set or cleared it.
  request.hold = search.hold;
}

// The fields stand in the order in which restore_search_status() reads them back, so a change of
// order or width must be made in both.
void capture_search_status(CaptureList& list, const FrequencySearch& search) {
  WireWriter out = capture_state(list, data_record::search_status, data_record::search_status_size);
  out.u32(search.best_noise).u32(search.target_noise).i16(search.running);
}

void capture_search_params(CaptureList& list, const FrequencySearch& search) {
  WireWriter out = capture_state(list, data_record::search_params, data_record::search_params_size);
  out.u16(search.target_frequency).u8(search.margins_valid).zeros(1).u8(search.moved).zeros(1);
  out.i16(search.target_margin);
}

void restore_search_status(FrequencySearch& search, Bytes payload) {
  WireReader reader(payload);
  restore_field(reader, search.best_noise);
  restore_field(reader, search.target_noise);
  // The running word only; the state goes on as it was.
  restore_field(reader, search.running);
}

// Each skipped byte matches a zero written by capture_search_params(): the flags are at bytes 2
// and 4, and the margin at byte 6.
void restore_search_params(FrequencySearch& search, Bytes payload) {
  WireReader reader(payload);
  restore_field(reader, search.target_frequency);
  restore_field(reader, search.margins_valid);
  restore_field(reader.skip(1), search.moved);
  restore_field(reader.skip(1), search.target_margin);
}

}  // namespace vexa::touch
