/*
 * Carries out the host's commands. An id is tried as a test request, then as a command without
 * words, then as a setting that takes its first word, and what none of them accepts is refused.
 * Tests and frequency changes are left as requests in the machine or the pipeline, while most
 * settings are written straight into the controls. Queries answer with a report of id, word count
 * and words.
 */
#include "Tessell2/runtime/engine_commands.h"

#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// What a ModeReport says when a single test has been accepted.
constexpr uint16_t single_drive_test_mode = 4;
constexpr uint16_t single_sense_test_mode = 5;

void reply(uint16_t id, uint16_t value) { send_report_to_host({id, 1, value}); }

void reply_identity(const ChipDriver& chip) {
  const Words words(chip.identity_words);
  send_report_to_host({report_id::identity, low16(words.size())}, wire_bytes(words));
}

void reply_version(const ChipDriver& chip) {
  send_report_to_host({report_id::version, 3, variant::engine_version,
                       low16(chip.chip_id << 8 | variant::generation), variant::engine_type});
}

uint8_t stored_config_count(SettingsStore& store) {
  // This reads the store's settings and not the engine's own, hence the lock.
  const platform::Guard guard(store.lock);
  return descriptor.get_freq_config_count(store.settings.chip);
}

std::string stored_name_in_use(SettingsStore& store) {
  const platform::Guard guard(store.lock);
  // The copy is made while the lock is held, so the caller can use the name after its release.
  return store.name_in_use;
}

// Only a name of odd length has room for its terminating zero.
void reply_config_path(const std::string& name) {
  // "abc" takes 2 words and brings its zero along; "abcd" also takes 2 and has none. The bytes
  // sent never exceed the name and its terminator, so the span stays inside the string.
  const size_t word_count = (name.size() + 1) / 2;
  send_report_to_host({report_id::config_path, low16(word_count)},
                      wire_bytes(std::span(name.c_str(), 2 * word_count)));
}

// The queries, and the other commands that read no word. False if it is none of them.
bool run_wordless_command(Engine& engine, uint16_t id) {
  const ChipDriver& chip = engine.chip;
  switch (id) {
    case command_id::get_identity: reply_identity(chip); return true;
    case command_id::get_report_mode:
      // The mode is held as a single bit and reported shifted down by one: mode 3 is stored as 8
      // and reported as 4, mode 0 as 0.
      reply(report_id::report_mode, low16(engine.pipeline.controls.report_mode >> 1));
      return true;
    case command_id::get_operating_mode:
      send_mode_reply(static_cast<uint16_t>(chip.operating_mode.load()));
      return true;
    case command_id::get_version: reply_version(chip); return true;
    case command_id::get_frequency:
      reply(report_id::frequency, chip.layout.scan_frequency);
      return true;
    case command_id::get_config_index:
      reply(report_id::config_index,
            low16(stored_config_count(engine.store) << 8 | chip.current_freq_config_index));
      return true;
    case command_id::get_config_path:
      reply_config_path(stored_name_in_use(engine.store));
      return true;
    case command_id::change_frequency: request_frequency_change(engine.pipeline); return true;
    // The reserved id is accepted without effect or reply. Any other id returns false and goes on
    // to set_value().
    default: return id == command_id::reserved_68;
  }
}

// False if the command is unknown, or the value out of its range.
bool set_value(Engine& engine, uint16_t id, uint16_t value) {
  Controls& controls = engine.pipeline.controls;
  switch (id) {
    // The mask keeps the shift below the width of the word, where a larger one would be undefined.
    // A value of 33 selects bit 1.
    case command_id::set_report_mode: controls.report_mode = 1u << (value & 31); return true;
    case command_id::set_debug_stage: controls.debug_stage = value; return true;
    case command_id::set_sensitivity:
      // The word is taken as signed, so 0xFFFF means -1.
      set_level_threshold(engine.pipeline, wrap16(value));
      return true;
    case command_id::set_frame_rates:
      if (variant::sets_frame_rates_while_stopped) set_frame_rates(engine, value);
      // A variant that lacks the command returns false, so the host gets the same refusal as for
      // an unknown id.
      return variant::sets_frame_rates_while_stopped;
    case command_id::set_baseline_mode:
      controls.baseline_mode = static_cast<BaselineMode>(value);
      return true;
    case command_id::set_frequency:
      // Both limits are themselves allowed. The frequency is not changed here but left for the
      // machine as a request.
      if (value < variant::min_scan_frequency || value > max_scan_frequency) return false;
      engine.machine.requests.manual_frequency = value;
      return true;
    case command_id::set_track_limit: controls.track_limit = value; return true;
    case command_id::set_movement_threshold:
      // Bits outside the mask are dropped, and the command still succeeds.
      controls.threshold_movement1 = value & variant::movement_threshold_mask;
      return true;
    case command_id::gain_scan:
      if (variant::has_gain_scan) engine.chip.gain_scan_request = wrap16(value);
      return variant::has_gain_scan;
    case command_id::set_idle_timeout: engine.machine.idle_timeout_ms = value; return true;
    case command_id::set_water_rejection: controls.water_rejection = value; return true;
    default: return false;
  }
}

PendingTest requested_test(uint16_t id) {
  constexpr std::pair<uint16_t, PendingTest> tests[] = {
      {command_id::drive_offset, PendingTest::drive_offset},
      {command_id::drive_test, PendingTest::drive_test},
      {command_id::sense_offset, PendingTest::sense_offset},
      {command_id::sense_test, PendingTest::sense_test},
      {command_id::pixel_offset, PendingTest::pixel_offset},
      {command_id::pixel_test, PendingTest::pixel_test},
      {command_id::single_drive_test, PendingTest::single_drive_test},
      {command_id::single_sense_test, PendingTest::single_sense_test},
      {command_id::full_sensor_tuning, PendingTest::sensor_tuning},
  };
  for (const auto& [test_id, test] : tests) {
    if (test_id == id) return test;
  }
  // No match tells the caller that the id is not a test and must be tried as another command.
  return PendingTest::none;
}

uint16_t pattern_at(Words words, size_t index) {
  return index < words.size() ? words[index] : default_test_pattern;
}

// False, with nothing stored, if the words are not what the test takes.
bool store_test_arguments(Requests& requests, PendingTest test, Words words) {
  // Returns true so that it can end a chain of checks: it runs only if those before it hold, which
  // is why a bad request stores nothing.
  const auto store = [&](uint16_t frames, uint16_t parameter) {
    requests.cli_test_frames = frames;
    requests.cli_test_parameter = parameter;
    return true;
  };
  const auto counts_frames = [&](size_t max_words) {
    // A count of 0 frames is as invalid as a missing one.
    return !words.empty() && words.size() <= max_words && words[0] != 0;
  };
  switch (test) {
    // A second word is accepted but not used; drive_test takes it as the pattern.
    case PendingTest::drive_offset: return counts_frames(2) && store(words[0], 0);
    case PendingTest::drive_test: return counts_frames(2) && store(words[0], pattern_at(words, 1));
    case PendingTest::single_drive_test:
      // Takes no frame count: the one from the last stored request stays, and without a word the
      // default pattern is used.
      return store(requests.cli_test_frames, pattern_at(words, 0));
    case PendingTest::single_sense_test:  // its last two words have no effect
      return words.size() == 4 && store(words[0], words[1]);
    case PendingTest::sensor_tuning: return store(0, 0);
    default: return counts_frames(1) && store(words[0], 0);
  }
}

// A request that is malformed, or finds another one pending, is dropped without a reply.
void request_test(Requests& requests, PendingTest test, Words words) {
  // Checked before the arguments are stored, or a second request would overwrite those of the test
  // that is waiting.
  if (requests.pending_test != PendingTest::none) return;
  if (!store_test_arguments(requests, test, words)) return;
  // Set only after the arguments are in place, so a pending test has valid ones.
  requests.pending_test = test;
  if (test == PendingTest::single_drive_test) send_mode_reply(single_drive_test_mode);
  if (test == PendingTest::single_sense_test) send_mode_reply(single_sense_test_mode);
}

}  // namespace

void handle_engine_command(Engine& engine, const HostCommand& command) {
  // Test ids end here whether or not the request is taken, so they never lead to a refusal.
  if (const PendingTest test = requested_test(command.id); test != PendingTest::none) {
    request_test(engine.machine.requests, test, command.words);
    return;
  }
  if (run_wordless_command(engine, command.id)) return;
  // The test for an empty list comes first, as it guards the access to word 0.
  if (command.words.empty() || !set_value(engine, command.id, command.words[0])) send_refusal();
}

bool require_words(const HostCommand& command, size_t count) {
  if (command.words.size() >= count) return true;
  // The refusal is sent here, so a caller that gets false has only to return.
  send_refusal();
  return false;
}

void set_frame_rates(Engine& engine, uint16_t rates) {
  // One word holds both rates: 0x3C78 sets 120 for active and 60 for idle.
  engine.chip.active_frame_rate = low8(rates);
  engine.chip.idle_frame_rate = rates >> 8;
}

}  // namespace vexa::engine
