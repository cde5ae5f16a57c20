/*
 * Runs the manufacturing tests as a state machine that moves on with the records handed to
 * handle_test_record. begin_pass opens a pass; the records after it trigger the set-up, confirm it
 * by its marker and then deliver the frames to sum. When the pass has its frames, the average
 * replaces the last of them and becomes either a host report or part of the self-test's verdict. A
 * CliTest and the FullSelfTest share these steps, the buffers in TestModes and the chip's
 * offset_flag, and part ways after each frame. The machine's previous_state tells whether a set-up
 * is still due.
 */
#include "Tessell2/machine/test_modes.h"

#include "Tessell2/machine/measurement.h"
#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"
#include "registers.h"

namespace vexa::engine {
namespace {

// Two passes of ten make the total of 20 that report_progress sends.
constexpr uint16_t self_test_frames = 10;  // in each pass

// What tells the three tests apart, so that the steps below can be written once for all of them.
struct Test {
  TestKind kind;
  EngineState state;
  Marker marker;
  // The sense test's -1 makes a signal out of a falling reading: averages of 500 in the OFFSET and
  // 200 in the TEST pass become -500 and -200, and their difference is +300.
  int sign;  // with which a sample counts toward the average
  // Points to the chip's own flag for this test, which finish_cli_test clears after any pass but
  // OFFSET.
  bool ChipDriver::*setup_done;
  const char* setup_failure;
  // The pixel test has none, as start_board_test returns 0 for it without sending anything.
  const char* packet_failure;
  // Debug lines
  const char* record_line;
  const char* setup_line;
  const char* waiting_line;
  const char* entered_line;
};

// test_of indexes this table, so the entries must stand in the order of the states from drive_test
// on.
constexpr std::array<Test, 3> all_tests{{
    {TestKind::drive, EngineState::drive_test, Marker::drive_test, variant::drive_test_sign,
     &ChipDriver::drive_setup_done, "drive test setup failed", "drive test failed", "Drive SM(%d)",
     "Drive INIT", "Waiting for Drive Mode: %d", "Drive Test Mode entered"},
    {TestKind::sense, EngineState::sense_test, Marker::sense_test, -1,
     &ChipDriver::sense_setup_done, "sense test setup failed", "sense test failed", "Sense SM(%d)",
     "Sense INIT", "Waiting for Sense Mode: %d", "Sense Test Mode entered"},
    {TestKind::pixel, EngineState::pixel_test, Marker::pixel_test, +1,
     &ChipDriver::pixel_setup_done, "pixel test setup failed", nullptr, "Pixel SM(%d)",
     "Pixel INIT", "Waiting for Pixel Mode: %d", "Pixel Test Mode entered"},
}};

// The state must satisfy is_test_state, because the index is its distance from drive_test.
const Test& test_of(EngineState state) {
  return all_tests[static_cast<size_t>(state) - static_cast<size_t>(EngineState::drive_test)];
}

// An endless pass runs with offset_flag off, like a TEST pass, and has no last round.
enum class Pass { offset, test, endless };

struct CliTest {
  EngineState state;
  Pass pass;
  // Stays zero for the endless tests. They never reach finish_cli_test, and the pixel test, which
  // alone uses the id at its set-up, has no endless entry.
  uint16_t report_id;
  const char* result_line;
};

// In the order of PendingTest.
constexpr std::array<CliTest, 8> cli_tests{{
    {EngineState::drive_test, Pass::offset, 0x80E0, "Drive OFFSET info with avg %d frames"},
    {EngineState::drive_test, Pass::test, 0x80E1,
     "Drive TEST info with avg %d frames %#x polarity"},
    {EngineState::drive_test, Pass::endless},
    {EngineState::sense_test, Pass::offset, 0x80E2, "Sense OFFSET info with avg %d frames"},
    {EngineState::sense_test, Pass::test, 0x80E3, "Sense TEST info with avg %d frames"},
    {EngineState::sense_test, Pass::endless},
    {EngineState::pixel_test, Pass::offset, 0x80E4, "Pixel OFFSET info with avg %d frames"},
    {EngineState::pixel_test, Pass::test, 0x80E5, "Pixel TEST info with avg %d frames"},
}};

// The first test request has the value 1, hence the subtraction. Neither none nor sensor_tuning
// has an entry, so callers must rule both out.
const CliTest& cli_test_of(PendingTest request) {
  return cli_tests[static_cast<size_t>(request) - 1];
}

// take_request stores none for the FullSelfTest, so the lack of a request is what marks it.
bool is_self_test(const TestModes& tests) { return tests.cli_test == PendingTest::none; }

// The buffer has room for max_pixels, but only the panel's own npix values take part in sums and
// averages.
std::span<int16_t> current_pixels(Engine& engine) {
  return std::span(engine.tests.current_test_frame).first(engine.chip.layout.npix());
}

// Setting up

void set_up_with_next_frame(Machine& machine, EngineState state) {
  // With active as the previous state, handle_test_record finds a state that is not set up yet,
  // and the next frame triggers set_up_pass.
  enter_state(machine, state, EngineState::active);
}

// The round and the sums must be cleared together, because take_average divides by the count of
// frames in the sums.
void begin_pass(Engine& engine, EngineState state, Pass pass) {
  engine.chip.offset_flag = pass == Pass::offset;
  engine.tests.test_round = 0;
  engine.tests.test_accumulator = {};
  set_up_with_next_frame(engine.machine, state);
}

// Clearing first_setup_done makes the run's first set-up undo what an earlier run has left
// unfinished.
void take_request(TestModes& tests, PendingTest cli_test, uint16_t frames, uint16_t parameter) {
  tests.cli_test = cli_test;
  tests.frames_per_pass = frames;
  tests.parameter = parameter;
  tests.first_setup_done = false;
}

int set_up_chip(Engine& engine, const Test& test) {
  // Within the FullSelfTest, later set-ups follow directly on the run's own. If the undoing fails,
  // the flag stays false, so a further call would begin with it again.
  if (!engine.tests.first_setup_done && undo_unfinished_setup(engine) < 0) return -1;
  engine.tests.first_setup_done = true;
  // Noted before the set-up functions run, so that one which fails halfway still counts as
  // unfinished.
  engine.machine.unfinished_setup = test.state;
  switch (test.kind) {
    case TestKind::drive: return setup_drive_test(engine.chip, engine.tests.parameter);
    case TestKind::sense: return setup_sense_test(engine.chip);
    default: return setup_pixel_test(engine.chip);
  }
}

// TestProgressReport: which of the test's frames, counted over both passes, comes next.
void report_progress(const Engine& engine, TestKind kind) {
  // Counts from 1: the fourth frame of a TEST pass gives 1 + 3 + 10 = 14, sent with the total of
  // 20 as 0x0E14. The pixel test is set up once in a pass and so reports only steps 1 and 11.
  const int step = 1 + engine.tests.test_round + (engine.chip.offset_flag ? 0 : self_test_frames);
  send_report_to_host({self_test_report_id, 2, low16(static_cast<int>(kind) << 8),
                       low16(step << 8 | 2 * self_test_frames)});
}

// The FullSelfTest reports no progress for the sense test. Of the CliTests, only those of the
// pixels announce themselves, with an empty report under the id of their result.
void announce_setup(const Engine& engine, const Test& test) {
  if (is_self_test(engine.tests)) {
    if (test.kind != TestKind::sense) report_progress(engine, test.kind);
  } else if (test.kind == TestKind::pixel) {
    send_report_to_host({cli_test_of(engine.tests.cli_test).report_id, 0});
  }
}

// The board steps through the lines of the drive and sense tests. The pixel test needs no help.
int start_board_test(const ChipDriver& chip, const Test& test) {
  switch (test.kind) {
    case TestKind::drive: return send_drive_test_packet(chip.link, reg::drive_enable);
    case TestKind::sense:
      return send_sense_test_packet(chip.link, reg::sense_enable, chip.sense_even, chip.sense_odd);
    default: return 0;
  }
}

void set_up_pass(Engine& engine, const Test& test) {
  trace_measurement(test.setup_line);
  // Left true from an earlier set-up, this would let frames into the sum before the new marker has
  // come.
  engine.tests.mode_marker_seen = false;
  if (!succeeded(engine, set_up_chip(engine, test), test.setup_failure)) return;
  announce_setup(engine, test);
  // Naming the state as its own previous one marks the set-up as done and sends the next record to
  // await_marker.
  enter_state(engine.machine, test.state, test.state);
  succeeded(engine, start_board_test(engine.chip, test), test.packet_failure);
}

// Averaging

// Only an endless test, which takes no average, can make a sum wrap.
void accumulate_frame(Engine& engine, const Test& test) {
  // Even 65535 frames of -32768 add up to a magnitude of 2147450880, which 32 bits still hold.
  auto sum = engine.tests.test_accumulator.begin();
  for (const int16_t sample : current_pixels(engine)) {
    *sum = wrap32(int64_t{*sum} + test.sign * sample);
    ++sum;
  }
}

// Counts the frame just taken, as test_round is raised only later. Thanks to >=, a pass of 0
// frames ends with its first frame, and take_average divides by 1.
bool is_last_round(const TestModes& tests) { return tests.test_round + 1 >= tests.frames_per_pass; }

// Replaces the pass's last frame by the average.
void take_average(Engine& engine) {
  // The division drops the fraction toward zero: a sum of -25 over 10 frames gives -2. The sums
  // carry the test's sign already.
  const int frames = engine.tests.test_round + 1;
  auto sum = engine.tests.test_accumulator.begin();
  for (int16_t& sample : current_pixels(engine)) sample = wrap16(*sum++ / frames);
}

// A CliTest

TestFrame frame_for_host(const Engine& engine, const Test& test) {
  // The drive test alone gets its rows closed up. That is done in a copy, so current_test_frame
  // keeps the panel's layout.
  const TestFrame& frame = engine.tests.current_test_frame;
  return test.kind == TestKind::drive ? compact_test_frame(engine.chip, frame) : frame;
}

void report_current_frame(Engine& engine, const Test& test) {
  if constexpr (variant::test_frames_have_sign_of_average) {
    // Changes the frame in place, so it has to follow accumulate_frame, which applies the sign
    // itself.
    for (int16_t& sample : current_pixels(engine)) sample = wrap16(test.sign * sample);
  }
  report_frame(engine.pipeline, frame_for_host(engine, test));
}

// TestFrameReport
void report_test_result(const TestModes& tests, Samples pixels) {
  const CliTest& cli_test = cli_test_of(tests.cli_test);
  log_debug(cli_test.result_line, tests.frames_per_pass, tests.parameter);
  // The word count includes the two words ahead of the pixels: 600 pixels make 602.
  send_report_to_host(
      {cli_test.report_id, low16(pixels.size() + 2), tests.frames_per_pass, tests.parameter},
      wire_bytes(pixels));
}

// The board's part has to end first; if that fails, no result is sent from here.
void finish_cli_test(Engine& engine, const Test& test) {
  trace_measurement("Cli Sending Report");
  if (!succeeded(engine, end_board_test(engine.chip, test.state), test.packet_failure)) return;

  if (test.kind == TestKind::pixel && !variant::pixel_test_has_result_report) {
    // The average goes out as an ordinary frame. A second multiplication by the sign changes
    // nothing, as the pixel test's is +1.
    take_average(engine);
    report_current_frame(engine, test);
    enter_state(engine.machine, EngineState::active);
  } else {
    // Has to precede take_average, which overwrites this frame. The drive and sense tests send
    // only the average at this point.
    if (test.kind == TestKind::pixel) report_current_frame(engine, test);
    take_average(engine);
    const TestFrame average = frame_for_host(engine, test);
    report_test_result(engine.tests, Samples(average).first(engine.chip.layout.npix()));
    enter_state(engine.machine, EngineState::after_test);
  }

  // The set-up of an OFFSET pass stays, for the TEST pass that the host will ask for next.
  if (!engine.chip.offset_flag) engine.chip.*test.setup_done = false;
  // Must follow the line above, which still asks what kind of pass has ended.
  engine.chip.offset_flag = true;  // as it is between tests
  engine.machine.unfinished_setup.reset();
  clear_pending_test(engine.machine.requests);
}

// Frames before the last go straight to the host. In an endless test test_round wraps from 65535
// to 0, but no average depends on it.
void continue_cli_test(Engine& engine, const Test& test) {
  TestModes& tests = engine.tests;
  trace_measurement("Cli Mode: %d", tests.test_round);
  if (cli_test_of(tests.cli_test).pass != Pass::endless && is_last_round(tests)) {
    finish_cli_test(engine, test);
  } else {
    ++tests.test_round;
    report_current_frame(engine, test);
  }
}

// The FullSelfTest

TestSummaryReport summarise_test(Engine& engine, TestKind kind) {
  const bool by_grid = kind == TestKind::pixel && variant::judges_pixel_grid;
  // The drive lowers a pixel's reading. The other tests have turned the sign while averaging.
  const int sign = kind == TestKind::pixel && !by_grid ? -1 : +1;
  const std::span<int16_t> difference = current_pixels(engine);
  auto offset = engine.tests.offset_frame.begin();
  // For a pixel test judged by its mean, 1500 in the OFFSET and 1100 in the TEST pass give -1 *
  // (1100 - 1500) = 400. The result overwrites the average in current_test_frame.
  for (int16_t& sample : difference) sample = wrap16(sign * (sample - *offset++));
  if (!by_grid) return summarise_signal(kind, difference);

  const FrameLayout& layout = engine.chip.layout;
  // The accumulator is free to hold the grid, since its sums have been averaged and the next
  // begin_pass clears it.
  evaluate_pixel_test(difference, layout.rows, layout.cols, engine.tests.test_accumulator);
  return summarise_pixel_grid(engine.tests.test_accumulator, layout.rows, layout.cols);
}

// Sets the order of the six passes: OFFSET, then TEST, for drive, sense and pixel in turn.
void finish_self_test_pass(Engine& engine, const Test& test) {
  trace_measurement("Scanned Avg.(%d) Data", engine.tests.test_round);
  take_average(engine);
  if (engine.chip.offset_flag) {
    // Kept aside because the frames of the TEST pass overwrite current_test_frame.
    engine.tests.offset_frame = engine.tests.current_test_frame;
    return begin_pass(engine, test.state, Pass::test);
  }
  send_report_to_host(summarise_test(engine, test.kind));
  switch (test.kind) {
    case TestKind::drive: return begin_pass(engine, EngineState::sense_test, Pass::offset);
    case TestKind::sense: return begin_pass(engine, EngineState::pixel_test, Pass::offset);
    case TestKind::pixel: engine.chip.offset_flag = true; return run_init1(engine);
  }
}

// The drive and sense tests are set up anew for every frame, and it takes a frame to do that.
void continue_self_test(Engine& engine, const Test& test) {
  const bool set_up_each_frame = test.kind != TestKind::pixel;
  if (set_up_each_frame && variant::self_test_restarts_scan) start_scan(engine.chip);
  if (is_last_round(engine.tests)) return finish_self_test_pass(engine, test);
  ++engine.tests.test_round;
  // Bypasses begin_pass, which would clear the sums: only the set-up is repeated, while the round
  // counts on.
  if (set_up_each_frame) set_up_with_next_frame(engine.machine, test.state);
}

// The raw samples must be read first, as the later steps work on current_test_frame alone.
void take_frame(Engine& engine, const Test& test, Samples raw) {
  TestModes& tests = engine.tests;
  if (test.kind == TestKind::pixel) trace_measurement("Pixel Accumulate: %d", tests.test_round);
  read_test_frame(engine.chip, test.kind, raw, tests.current_test_frame);
  accumulate_frame(engine, test);
  if (is_self_test(tests)) {
    continue_self_test(engine, test);
  } else {
    continue_cli_test(engine, test);
  }
}

void await_marker(Engine& engine, const Test& test, const EngineRecord& record) {
  trace_measurement(test.waiting_line, engine.chip.offset_flag);
  engine.tests.mode_marker_seen = confirms_setup(engine.link.ring, record, test.marker);
  if (engine.tests.mode_marker_seen) trace_measurement(test.entered_line);
}

}  // namespace

// A test request stays pending while its test runs, until finish_cli_test clears it. With nothing
// pending, no state is entered.
void enter_test_mode_state(Engine& engine) {
  Requests& requests = engine.machine.requests;
  const PendingTest request = requests.pending_test;
  if (request == PendingTest::sensor_tuning) {
    requests.pending_test = PendingTest::none;
  } else if (request != PendingTest::none) {
    take_request(engine.tests, request, requests.cli_test_frames, requests.cli_test_parameter);
    begin_pass(engine, cli_test_of(request).state, cli_test_of(request).pass);
  }
}

// The old run is dropped before take_request overwrites what TestModes holds about it.
void start_full_self_test(Engine& engine) {
  drop_running_test(engine);
  take_request(engine.tests, PendingTest::none, self_test_frames, default_test_pattern);
  begin_pass(engine, EngineState::drive_test, Pass::offset);
}

void handle_test_record(Engine& engine, const EngineRecord& record) {
  // A host command on a stopped engine may have changed the state since the handler looked.
  const EngineState state = engine.machine.state;
  if (!is_test_state(state)) return;
  const Test& test = test_of(state);

  trace_measurement(test.record_line, record.type);
  // An unequal previous state means that the set-up is still due. Only a frame triggers it; other
  // records are passed over.
  if (engine.machine.previous_state != state) {
    if (as_frame(record)) set_up_pass(engine, test);
  } else if (!engine.tests.mode_marker_seen) {
    await_marker(engine, test, record);
  } else if (const auto frame = as_frame(record, test_frame_length(engine.chip, test.kind))) {
    take_frame(engine, test, frame->samples);
  }
}

}  // namespace vexa::engine
