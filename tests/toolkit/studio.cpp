/*
 * Drives the bridge as an application would, and turns its asynchronous callbacks into calls that
 * wait. Reports and log lines arrive in two static callbacks, which find the studio through a
 * global pointer, store what came under a lock or in atomic flags, and can set an event. Waiting
 * calls sleep on that event and test their condition again after each wake-up. With an engine, a
 * step is over once a query is answered and the board has had no further output; with a touch
 * library, once its frame has come back.
 */
#include "tests/toolkit/studio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "common/fixed_point.h"
#include "tests/require.h"
#include "vexa/touch.h"

namespace vexa::test {
namespace {

constexpr uint32_t patience_ms = 30'000;
constexpr int baseline_frames = 3;
constexpr double touch_units_per_node = 100;

// An engine waits five seconds for its chip, which a busy emulated machine can exceed. The bring-up
// goes on regardless, and the reset command waits for it again.
constexpr bool may_be_emulated = sizeof(void*) == 4;

// The bridge's callbacks carry no context.
Studio* current = nullptr;

}  // namespace

standin::FrameReport frame_of(const Report& report) {
  // The data callback cuts the first two bytes off a packet; two zero bytes take their place here,
  // because the parser expects a whole packet.
  auto frame = standin::parse_frame_report(standin::joined({{0, 0}, to_bytes(report)}));
  require(frame.has_value(), "a malformed frame came back");
  return std::move(*frame);
}

bool shows(const std::vector<Touch>& touches, const std::vector<standin::Object>& fingers,
           double tolerance) {
  const auto is_reported = [&](const standin::Object& finger) {
    return std::ranges::any_of(touches, [&](const Touch& touch) {
      // The distance is straight-line: a touch off by 0.2 in both row and column is 0.283 away,
      // and fails a tolerance of 0.25.
      return std::hypot(touch.row - finger.row, touch.col - finger.col) < tolerance;
    });
  };
  return touches.size() == fingers.size() && std::ranges::all_of(fingers, is_reported);
}

Studio::Studio(standin::Station& hardware) : station(hardware) {
  current = this;
  station.board.watch([this](Bytes) { ++output_count_; });
}

Studio::~Studio() {
  // The bridge goes first, while the global pointer is still set, since a callback during its
  // teardown goes through that pointer.
  bridge.reset();
  station.board.watch({});
  current = nullptr;
}

void Studio::connect() {
  const standin::BoardModel& model = station.model;
  bridge->initialize(model.product_id, model.vendor_id, 0, 0, 0, 0, model.report_length == 255,
                     log_callback, nullptr, data_callback);
  const int state = bridge->connect(0, nullptr, 0);
  require(state == VEXA_READY, "Vexa_Connect gave " + std::to_string(state));
  start_library();
  take_reports();
}

void Studio::start_library() {
  const char* path = station.config_path.c_str();
  const int result = has_engine() ? bridge->load_engine(station.library.type, 0, path)
                                  : bridge->load_touch_library(station.library.type, path);
  if (result == VEXA_ENGINE_FAILED && may_be_emulated) return reset();
  require(result == VEXA_OK, "the library did not start: " + std::to_string(result));
}

void Studio::reset() {
  if (!has_engine()) return start_library();
  // A failed reset shows only as a log line, which sets the flag while ask() waits. The exchange
  // also clears it, so that each attempt is judged by itself.
  for (int attempts = may_be_emulated ? 6 : 1; attempts > 0; --attempts) {
    ask(command::reset);
    if (!reset_timed_out_.exchange(false)) return;
  }
  throw std::runtime_error("the chip did not come up");
}

void Studio::start() {
  connect();
  take_baseline();
}

void Studio::take_baseline() { step(baseline_frames); }

void Studio::replug() {
  // Cleared before the cable is pulled: afterwards it could wipe out the notice, and a value left
  // from an earlier loss would end the wait at once.
  lost_ = false;
  station.board.unplug();
  await([this] { return lost_.load(); }, "the lost connection");
  station.board.plug_in();
}

void Studio::step(int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    // Both counters are read before the scan, because the library's thread may answer before this
    // one begins to wait.
    const uint64_t frames_before = frame_count_;
    const uint64_t outputs_before = output_count_;
    require(station.step(), "a frame was not taken");
    has_engine() ? settle(outputs_before) : await_frames(frames_before + 1);
  }
}

int Studio::send(uint16_t command_id, const Words& words) {
  // The words are the command, the number of arguments, then the arguments: send(id, {3}) gives
  // id, 1, 3.
  Words command{command_id, low16(words.size())};
  for (const uint16_t word : words) command.push_back(word);
  const std::vector<uint8_t> packet = to_bytes(command);
  return bridge->send_command(0, packet.data(), static_cast<int>(packet.size()));
}

int Studio::send_text(const std::string& text) {
  // The extra one takes in the terminating zero.
  return send(TOUCH_COMMAND_TEXT, to_words(wire_bytes(std::span(text.c_str(), text.size() + 1))));
}

void Studio::ask(uint16_t command_id, const Words& words) {
  const uint64_t outputs_before = output_count_;
  require(send(command_id, words) == VEXA_OK, "a command was refused");
  settle(outputs_before);
}

// The engine takes its records in order, so the reply to a query proves that it has handled all
// before it. Work on the chip may have queued more behind the query.
void Studio::settle(uint64_t outputs_before) {
  do {
    // Set before the query goes out, so that a quick reply finds it set and is swallowed by
    // keep().
    probing_ = true;
    send(command::get_identity);
    // The loop ends when a whole round brings no new output to the board. If the count was 10 and
    // is 12 after the first reply, 12 is remembered and a second query goes out; if it is still 12
    // then, all is quiet.
    await([this] { return !probing_; }, "the reply to a query");
  } while (std::exchange(outputs_before, output_count_) != output_count_);
}

void Studio::await_frames(uint64_t count) {
  await([&] { return frame_count_ >= count; }, "a frame");
}

void Studio::await(const std::function<bool()>& condition, const char* what) {
  while (!condition()) {
    // The event tells only that something came, so the condition is tested again. The time limit
    // applies to each wait, not to their sum.
    if (progress_.wait(patience_ms)) continue;
    std::string text = std::string("waited in vain for ") + what;
    for (const std::string& error : errors()) text += "\n" + error;
    throw std::runtime_error(text);
  }
}

std::vector<uint32_t> Studio::importable_record() const {
  uint32_t* words = nullptr;
  int count = 0;
  require(bridge->get_config(&words, &count) == VEXA_OK, "there is no configuration record");
  std::vector<uint32_t> record(words, words + count);
  // An import wants config_count ahead of the words that get_config gives.
  record.insert(record.begin(), station.engine_config->get("config_count"));
  return record;
}

int Studio::import(const std::vector<uint32_t>& record) {
  return bridge->set_config(record.data(), static_cast<int>(record.size()));
}

std::vector<Report> Studio::take_reports() {
  const platform::Guard guard(lock_);
  return std::exchange(reports_, {});
}

std::vector<std::string> Studio::errors() const {
  const platform::Guard guard(lock_);
  return errors_;
}

std::vector<Touch> Studio::touches() const {
  const platform::Guard guard(lock_);
  if (last_touches_.empty()) return {};
  if (has_engine()) return touches_of(last_touches_, *station.engine_config);

  std::vector<Touch> touches;
  for (const standin::ReportedTouch& touch : frame_of(last_touches_).touches) {
    // Coordinates run 100 to a node, with a node's centre at 50: a y of 1080 is row 10.3.
    touches.push_back({.id = touch.id,
                       .row = touch.y() / touch_units_per_node - 0.5,
                       .col = touch.x() / touch_units_per_node - 0.5});
  }
  return touches;
}

void Studio::keep(Report report) {
  const uint16_t id = report.at(0);
  // Only the reply to settle()'s own query is dropped; an identity report at another time is kept
  // like the rest.
  if (id == report::identity && probing_.exchange(false)) return;
  {
    const platform::Guard guard(lock_);
    if (id == (has_engine() ? report::touches : report::frame)) last_touches_ = report;
    reports_.push_back(std::move(report));
  }
  // Called without the lock, so that the callback may itself call touches() or take_reports().
  if (on_report) on_report();
  // Counted last, so whoever await_frames() releases finds the report stored and on_report
  // finished.
  if (id == report::frame) ++frame_count_;
}

void VEXA_CALL Studio::data_callback(const uint8_t* data, int length) {
  current->keep(to_words(Bytes(data, length).subspan(2)));
  // Set after keep(), so that the woken thread sees the new state.
  current->progress_.set();
}

void VEXA_CALL Studio::log_callback(const char* line) {
  const std::string_view text(line);
  // This line also begins with "Error|", so it has to be tested first; otherwise a reset that is
  // to be tried again would count among the errors.
  if (text == "Error|Tessell: Failed to reset!||") {
    current->reset_timed_out_ = true;
  } else if (text.starts_with("Error|")) {
    const platform::Guard guard(current->lock_);
    current->errors_.emplace_back(text);
  } else if (text == "-1|USB lost connection||") {
    current->lost_ = true;
    current->progress_.set();
  }
}

}  // namespace vexa::test
