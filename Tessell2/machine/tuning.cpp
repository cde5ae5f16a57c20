/*
 * Steps a sensor tuning through its sweeps, driven by the records that handle_tuning_record
 * receives. After the set-up and its marker, each accepted frame runs one step: it starts a full
 * tuning, adds to the current sweep or ends the tuning. A sweep tries one setting after another,
 * averages some frames for each, and finally writes its choice for each group to the chip. The
 * position is kept in the tuning's step_mode and progress, which enter_step changes together.
 * Settings supplied by the host skip the sweeps and are written on the first frame.
 */
#include "Tessell2/machine/tuning.h"

#include <tuple>

#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/decode.h"
#include "Tessell2/machine/measurement.h"
#include "Tessell2/machine/tuning_programs.h"
#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/engine.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint16_t start_step = 0;
constexpr uint16_t completion_report_id = 0x80ED;
constexpr uint16_t tuning_complete = 0x00FF;
constexpr char step_failure[] = "sensor tuning setup failed";

// One past the last sweep: with six sweeps, 0 is the start, 1 to 6 are the sweeps and 7 is the
// end.
uint16_t end_step() { return low16(tuning_sweeps().size() + 1); }

// Valid only where is_sweep holds, as the start and end steps have no entry.
const Sweep& sweep_at(uint16_t step) { return tuning_sweeps()[step - 1]; }

// That of a single sweep, or the start of a full tuning.
uint16_t first_step(TuningKind kind) {
  for (uint16_t step = 1; step < end_step(); ++step) {
    // A kind that matches no sweep, such as full, falls through to the start step.
    if (sweep_at(step).kind == kind) return step;
  }
  return start_step;
}

bool is_sweep(uint16_t step) { return step != start_step && step != end_step(); }

bool sweeps_split_part(uint16_t step) {
  // is_sweep has to be asked first, because sweep_at would reach outside the table for the start
  // and end steps.
  return is_sweep(step) && sweep_at(step).rule.lines == Lines::split_columns;
}

bool lacks_its_lines(uint16_t step, const FrameLayout& layout) {
  return sweeps_split_part(step) && !has_split_part(layout);
}

// A single sweep of the split part divides by its row count. Without a route those rows are only
// measured as nothing, which the sweep then reports and writes as it does any other result.
bool cannot_sweep(uint16_t step, const FrameLayout& layout) {
  return sweeps_split_part(step) && layout.split_count == 0;
}

// A sweep's first value is the one that the chip has: only the start of a full tuning writes it.
void enter_step(Tuning& tuning, uint16_t step) {
  tuning.step_mode = step;
  // Replaces the whole progress, so no sums or choices carry over from the sweep before.
  if (is_sweep(step)) tuning.progress = {.setting = sweep_at(step).rule.range.first};
}

// Sweeping

void leave_sweep(ChipDriver& chip, Tuning& tuning) {
  // A match means that this sweep alone was asked for. In a full tuning the kind matches none of
  // them, and the next sweep follows.
  if (tuning.kind == sweep_at(tuning.step_mode).kind) {
    tuning.kind = TuningKind::none;
    return enter_step(tuning, end_step());
  }
  // The search for the next sweep stops at the end step at the latest, as lacks_its_lines is false
  // there.
  uint16_t step = tuning.step_mode + 1;
  while (lacks_its_lines(step, chip.layout)) ++step;
  enter_step(tuning, step);
  if (is_sweep(step) && sweep_at(step).prepare) sweep_at(step).prepare(chip);
}

// A line shows as many of the values as its sweep has groups.
template <typename... Leading>
void trace_groups(const char* line, const PerGroup<int32_t>& values, Leading... leading) {
  std::apply([&](auto... value) { trace_measurement(line, leading..., value...); }, values);
}

void report_setting(const Sweep& sweep, const SweepProgress& progress) {
  PerGroup<int32_t> averages;
  // The sums are averages already, since sweep_frame divides by the number of frames as it adds.
  std::transform(progress.sums.begin(), progress.sums.end(), averages.begin(), truncate32);
  send_indexed_report(setting_report_id(sweep.kind), low16(progress.setting),
                      std::span(averages).first(sweep.rule.group_count()));
  trace_groups(sweep.setting_line, averages, progress.setting);
}

void apply_choices(ChipDriver& chip, Tuning& tuning, const Sweep& sweep) {
  const Words choices = Words(tuning.progress.choices).first(sweep.rule.group_count());
  sweep.write_choices(chip, tuning, choices);
  send_report(result_report_id(sweep.kind), wire_bytes(choices));

  PerGroup<int32_t> values{};
  // Signed for the trace only: the word 0xFFFB shows as -5, while the report carries it unchanged.
  std::transform(choices.begin(), choices.end(), values.begin(), wrap16);
  trace_groups(sweep.choice_line, values);
}

void advance_setting(ChipDriver& chip, Tuning& tuning, const Sweep& sweep) {
  SweepProgress& progress = tuning.progress;
  ++progress.setting;
  // Only the count and the sums start over. The choices must last until the sweep has tried its
  // final setting.
  progress.frames_taken = 0;
  progress.sums = {};

  PerGroup<uint16_t> values;
  // During the sweep all groups get the same value; they can differ only once the choices are
  // written.
  values.fill(low16(progress.setting));
  sweep.write_setting(chip, tuning, Words(values).first(sweep.rule.group_count()));
}

// Takes one frame for the current setting. The range includes its last value, so settings 0 to 15
// with 4 frames each need 64 frames.
void sweep_frame(Engine& engine, const Frame& frame) {
  ChipDriver& chip = engine.chip;
  Tuning& tuning = engine.tuning;
  SweepProgress& progress = tuning.progress;
  const Sweep& sweep = sweep_at(tuning.step_mode);
  const uint16_t frames = tuning.conditions.frames_per_setting;

  for (size_t group = 0; group < sweep.rule.group_count(); ++group) {
    // Over four frames, means of 100, 104, 96 and 100 add 25, 26, 24 and 25, which makes 100.
    progress.sums[group] += group_mean(sweep.rule, group, chip.layout, chip.settings.chip, frame) /
                            static_cast<TuningSum>(frames);
  }
  report_frame(engine.pipeline, frame);
  if (++progress.frames_taken < frames) return;

  // The report and the choices need the sums, so both come before advance_setting clears them.
  report_setting(sweep, progress);
  update_choices(sweep.rule, progress);
  if (progress.setting < sweep.rule.range.last) return advance_setting(chip, tuning, sweep);
  // Has to precede leave_sweep, which replaces the progress that holds the choices.
  apply_choices(chip, tuning, sweep);
  leave_sweep(chip, tuning);
}

// The steps

size_t tuning_frame_length(const FrameLayout& layout) {
  return variant::tunes_on_pipeline_frames ? layout.nall() : layout.npix();
}

Frame decode_tuning_frame(Engine& engine, Samples raw) {
  Frame frame{};
  if constexpr (variant::tunes_on_pipeline_frames) {
    decode_current_frame(engine.pipeline, raw, frame);
  } else {
    decode_frame_matrix(engine.chip.layout, raw, frame);
  }
  return frame;
}

void report_completion() {
  if (variant::reports_tuning_completion) {
    send_report_to_host({completion_report_id, 1, tuning_complete});
  }
}

// The chip scans once for each start, so every step ends with one. 0 or -1.
int run_sensor_tuning_step(Engine& engine, Samples raw) {
  ChipDriver& chip = engine.chip;
  Tuning& tuning = engine.tuning;
  // The start step uses no samples, and take_frame has not checked their length for it.
  const Frame frame = tuning.step_mode == start_step ? Frame{} : decode_tuning_frame(engine, raw);

  EngineMessage& message = begin_message(chip);
  if (tuning.step_mode == start_step) {
    msg_start_full_tuning(chip, tuning);
    enter_step(tuning, 1);
  } else if (is_sweep(tuning.step_mode)) {
    sweep_frame(engine, frame);
  } else {
    report_completion();
    msg_end_tuning(chip);
    if (variant::tuning_clears_pending_test) clear_pending_test(engine.machine.requests);
  }
  // Goes in after whatever the step itself has added to the message.
  msg_start_scan(message);
  return send_message(chip);
}

// The state

void leave_tuning(Machine& machine) {
  machine.unfinished_setup.reset();
  enter_baselining(machine);
}

void set_up_tuning(Engine& engine) {
  Tuning& tuning = engine.tuning;
  trace_measurement("Sensor tuning @ %u", tuning.conditions.frequency);
  if (!succeeded(engine, undo_unfinished_setup(engine), step_failure)) return;
  // Nothing can be swept, yet the completion is still reported in variants that do so, and the
  // state is left as after a full run.
  if (cannot_sweep(first_step(tuning.kind), engine.chip.layout)) {
    tuning.kind = TuningKind::none;
    report_completion();
    return leave_tuning(engine.machine);
  }

  tuning.step_mode = start_step;
  tuning.mode_marker_seen = false;
  tuning.awaits_cor_words = false;
  // Noted before the set-up is tried, so that one which fails halfway still counts as unfinished.
  engine.machine.unfinished_setup = EngineState::sensor_tuning;
  if (!succeeded(engine, setup_sensor_tuning(engine.chip, tuning), step_failure)) return;
  enter_state(engine.machine, EngineState::sensor_tuning, EngineState::sensor_tuning);
}

void await_marker(Engine& engine, const EngineRecord& record) {
  trace_measurement("Waiting to enter Sensor Tuning mode");
  engine.tuning.mode_marker_seen = confirms_setup(engine.link.ring, record, Marker::sensor_tuning);
  if (engine.tuning.mode_marker_seen) trace_measurement("Sensor Tuning Mode entered.");
}

void await_cor_words(Tuning& tuning, const EngineRecord& record) {
  const auto words = as_register_data(record, reg::cor_phase, tuning.cor_words.size());
  // Other records, frames included, are passed over until the register's words arrive.
  if (!words) return;
  std::copy(words->begin(), words->end(), tuning.cor_words.begin());
  tuning.awaits_cor_words = false;
}

// The kind returns to none only if the settings were written.
void apply_host_settings(Engine& engine) {
  const int result = finish_sensor_tuning(engine.chip, engine.tuning);
  if (!succeeded(engine, result, "sensor tuning parameter setup failed")) return;
  engine.tuning.kind = TuningKind::none;
  leave_tuning(engine.machine);
}

void take_frame(Engine& engine, Samples raw) {
  Tuning& tuning = engine.tuning;
  trace_measurement("Sensor Tuning Mode: %d", tuning.step_mode);
  if (tuning.kind == TuningKind::host_settings) return apply_host_settings(engine);
  // The first frame after the set-up gets here. A single sweep enters its step at once and uses
  // this very frame, while a full tuning stays at the start step for now.
  if (tuning.step_mode == start_step) enter_step(tuning, first_step(tuning.kind));
  // A frame that is too short is dropped without advancing the sweep.
  if (tuning.step_mode != start_step && raw.size() < tuning_frame_length(engine.chip.layout)) {
    return;
  }

  // Read before the step runs, because the last sweep moves step_mode to the end step itself.
  // Asked afterwards, the state would be left before msg_end_tuning had run.
  const bool is_last_step = tuning.step_mode == end_step();
  if (!succeeded(engine, run_sensor_tuning_step(engine, raw), step_failure)) return;
  if (is_last_step) {
    trace_measurement("Sensor Tuning Complete.");
    leave_tuning(engine.machine);
  }
}

}  // namespace

void handle_tuning_record(Engine& engine, const EngineRecord& record) {
  Tuning& tuning = engine.tuning;
  trace_measurement("Sensor Tuning (%#x)", record.type);
  // Until set_up_tuning has succeeded in entering the state, a frame leads to the set-up and other
  // records are passed over.
  if (engine.machine.previous_state != EngineState::sensor_tuning) {
    if (as_frame(record)) set_up_tuning(engine);
  } else if (!tuning.mode_marker_seen) {
    await_marker(engine, record);
  } else if (tuning.awaits_cor_words) {
    await_cor_words(tuning, record);
  } else if (const auto frame = as_frame(record)) {
    take_frame(engine, frame->samples);
  }
}

}  // namespace vexa::engine
