#include "tests/engine/rig/rig.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/fixed_point.h"
#include "platform/clock.h"
#include "tests/require.h"

namespace vexa::test {
namespace {

constexpr uint32_t patience_ms = 30'000;
constexpr std::string_view error_head = "Error|Tessell: ";
constexpr std::string_view line_tail = "||";

constexpr uint16_t register_read_id = 0x00D1;
constexpr uint16_t register_write_id = 0x00D2;
constexpr uint16_t interrupt_mode_id = 0x00DE;
constexpr uint16_t frame_read_id = 0x00F4;

// The engine's callbacks carry no context.
Rig* current = nullptr;

bool accesses(const Words& packet, uint16_t id, uint16_t address) {
  return packet.size() > 2 && packet[0] == id && packet[2] == address;
}

}  // namespace

standin::Configuration test_config(const EngineKind& kind) {
  return standin::Configuration(kind.chip).set("T_IdleOut", UINT16_MAX);
}

standin::Conditions quiet_conditions() { return {.baseline_spread = 10, .noise_rms = 2}; }

Rig::Rig(const EngineKind& engine_kind, const standin::Configuration& configuration)
    : kind(engine_kind),
      config(configuration),
      panel(config.get("row"), config.get("col")),
      chip(kind.chip, panel, config.wiring()),
      module_(std::string(kind.name) + ".dll") {
  const bool bound = module_.bind(exports.init, "Tessell_Init") &&
                     module_.bind(exports.copy_data, "Tessell_CopyData") &&
                     module_.bind(exports.interrupt, "Tessell_Interrupt") &&
                     module_.bind(exports.get_config, "Tessell_GetConfig") &&
                     module_.bind(exports.set_config, "Tessell_SetConfig") &&
                     module_.bind(exports.ctrl, "Tessell_Ctrl") &&
                     module_.bind(exports.check_compatibility, "Tessell_CheckTLCompatibility") &&
                     module_.bind(exports.load_config, "Tessell_LoadTLConfig");
  require(bound, std::string("cannot load ") + kind.name);
  // Checked before the pointer is set: a constructor that throws runs no destructor, so it must
  // not leave a rig behind that blocks the next one.
  require(!current, "there is a rig already");
  panel.set_conditions(quiet_conditions());
  config.install();
  current = this;
}

Rig::~Rig() {
  // The callbacks use the pointer unchecked, so the library goes first.
  unload();
  current = nullptr;
}

void Rig::unload() { module_ = {}; }

int Rig::init() { return exports.init(send_callback, report_callback, log_callback, ""); }

void Rig::start() {
  if (init() != 0) {
    std::string text = "the engine did not come up";
    for (const std::string& error : errors()) text += "\n" + error;
    throw std::runtime_error(text);
  }
  take_baseline();
  // Tests see just the traffic that they cause themselves. The log lines stay, so that errors()
  // can still tell what went wrong during the bring-up.
  chip.take_writes();
  take_packets();
  take_reports();
}

// One frame ends the bring-up, one becomes the baseline, and one gives it its reference row.
void Rig::take_baseline() { step(3); }

// Returns how many packets the chip gave, which is less than the frames asked for when it is not
// scanning.
int Rig::step(int frames) {
  int sent = 0;
  for (int frame = 0; frame < frames; ++frame) {
    const standin::ChipPacket packet = chip.scan();
    if (packet.empty()) continue;
    ++sent;
    // Read before the hand-over, so that whatever the engine sends in response counts as new when
    // settling.
    const uint64_t packets_before = read(packet_count_);
    // This packet only announces a frame, which the engine must fetch itself. A query sent before
    // that fetch could be answered ahead of the frame, hence the wait for the read request.
    if (WireReader(packet).u16() == standin::frame_ready_id) {
      const uint64_t reads_before = read(frame_reads_);
      exports.interrupt(packet[4]);
      await([&] { return read(frame_reads_) != reads_before; }, "a read request");
    } else {
      deliver(packet);
    }
    settle_since(packets_before);
  }
  return sent;
}

// Looks before it steps, so a report that is already there counts and 0 frames means a mere look.
// The guard ends with the loop body, before step() runs, because the callbacks need the lock. The
// reports stay in place for the test to take.
bool Rig::step_until(uint16_t report_id, int frames) {
  for (size_t seen = 0;; step()) {
    const platform::Guard guard(lock_);
    for (; seen < reports_.size(); ++seen) {
      if (reports_[seen][0] == report_id) return true;
    }
    if (frames-- == 0) return false;
  }
}

int Rig::deliver(Bytes chip_packet) {
  return exports.copy_data(chip_packet.data(), static_cast<int>(chip_packet.size()));
}

int Rig::send(uint16_t command_id, const Words& words) {
  if (command_id == command::get_identity) {
    const platform::Guard guard(lock_);
    // Counted before the command goes out, as the reply may arrive before ctrl returns.
    ++identity_requests_;
  }
  std::vector<uint8_t> packet(4 + 2 * words.size());
  // The id, the number of words and the words: a sense test with {1000} is sent as 227, 1, 1000.
  WireWriter(packet).u16(command_id).u16(low16(words.size())).array(std::span(words));
  return exports.ctrl(packet.data(), static_cast<int>(packet.size()));
}

std::vector<Report> Rig::ask(uint16_t command_id, const Words& words) {
  // Reports that came before the question are set aside and put back at the end, so the caller
  // gets just what followed it.
  std::vector<Report> earlier = take_reports();
  const uint64_t packets_before = read(packet_count_);
  send(command_id, words);
  settle_since(packets_before);
  const platform::Guard guard(lock_);
  return std::exchange(reports_, std::move(earlier));
}

void Rig::settle() { settle_since(0); }

// The engine takes its records in order, so the reply to a query proves that it has handled all
// before it. Work on the chip may have queued more behind the query.
void Rig::settle_since(uint64_t packets_before) {
  constexpr uint8_t probe[] = {command::get_identity, 0, 0, 0};
  while (true) {
    {
      const platform::Guard guard(lock_);
      // Set ahead of the query, or a quick reply would find no probe and be kept as a report.
      probing_ = true;
    }
    exports.ctrl(probe, sizeof probe);
    await([this] { return !read(probing_); }, "the reply to a query");
    const uint64_t packets = read(packet_count_);
    // Done once a whole query passes without a new packet. If the count was 7 and the first reply
    // finds 9, a second query follows, and it ends the loop if it finds 9 again.
    if (std::exchange(packets_before, packets) == packets) return;
  }
}

void Rig::await(const std::function<bool()>& condition, const std::string& what) {
  const uint64_t deadline = platform::milliseconds() + patience_ms;
  // A wake-up says only that something has happened, not that it is what this caller waits for.
  while (!condition()) {
    require(platform::milliseconds() < deadline, "waited in vain for " + what);
    progress_.wait(patience_ms);
  }
}

void Rig::await_line(const std::string& text) {
  await([&] { return logged(text) > 0; }, "the line " + text);
}

void Rig::await_bring_ups(int count) {
  await([&] { return bring_ups() >= count; }, "a bring-up");
}

std::vector<Report> Rig::take_reports() {
  const platform::Guard guard(lock_);
  return std::exchange(reports_, {});
}

std::vector<Words> Rig::take_packets() {
  const platform::Guard guard(lock_);
  return std::exchange(packets_, {});
}

std::vector<std::string> Rig::take_lines() {
  const platform::Guard guard(lock_);
  return std::exchange(lines_, {});
}

int Rig::logged(const std::string& text) const {
  int count = 0;
  // Counts lines, so a text that occurs twice in one line counts once.
  for (const std::string& line : read(lines_)) count += line.find(text) != line.npos;
  return count;
}

std::vector<std::string> Rig::errors() const {
  std::vector<std::string> texts;
  for (const std::string& line : read(lines_)) {
    // "Error|Tessell: AFE calibration failed||" yields "AFE calibration failed". Head and tail
    // cannot overlap, so the length below never wraps.
    if (!line.starts_with(error_head) || !line.ends_with(line_tail)) continue;
    const size_t length = line.size() - error_head.size() - line_tail.size();
    texts.push_back(line.substr(error_head.size(), length));
  }
  return texts;
}

std::vector<Touch> Rig::touches() const {
  // Outlives take_reports(), so a finger stays down here until a report without touches arrives.
  // That is how a test tells a reported lift from silence.
  const Report report = read(last_touches_);
  return report.empty() ? std::vector<Touch>() : touches_of(report, config);
}

int Rig::bring_ups() const { return read(bring_ups_); }

std::vector<uint32_t> Rig::record() const {
  uint32_t* words = nullptr;
  int count = 0;
  if (exports.get_config(&words, &count) != 0) return {};
  return {words, words + count};
}

int VEXA_CALL Rig::send_callback(const uint8_t* packet, int length) {
  return current->pass_to_chip({packet, static_cast<size_t>(length)});
}

int Rig::pass_to_chip(Bytes packet) {
  const Words words = to_words(packet);
  // With grants_frame_head off, a packet that sets the interrupt mode never reaches the chip and
  // the engine is told that sending failed. It is recorded all the same.
  standin::Chip::Answer answer{.accepted = false};
  if (grants_frame_head || words.at(0) != interrupt_mode_id) answer = chip.receive(packet);
  // The reply goes in before the packet is counted. When step() sees the number of read requests
  // change, the frame is therefore already with the engine, and the query comes behind it.
  if (!answer.reply.empty()) deliver(answer.reply);
  note_packet(words);
  if (on_packet) on_packet(words);
  progress_.set();
  return answer.accepted ? 0 : -1;
}

// A bring-up ends with the first start of the chip after its calibration words were read.
void Rig::note_packet(const Words& packet) {
  const platform::Guard guard(lock_);
  packets_.push_back(packet);
  ++packet_count_;
  if (packet.at(0) == frame_read_id) ++frame_reads_;
  if (accesses(packet, register_read_id, chip.map().calibration_words)) finishing_bring_up_ = true;
  if (accesses(packet, register_write_id, chip.map().run_control)) {
    // Reading the calibration words arms the flag and the next write to run control spends it.
    // Further writes add nothing until the words are read again.
    bring_ups_ += std::exchange(finishing_bring_up_, false);
  }
}

int VEXA_CALL Rig::report_callback(int, const uint8_t* report, int length) {
  // Drops the leading 0, so that a report starts with its id.
  const Report words = to_words(Bytes(report, length).subspan(2));
  // keep_report() has released the lock by now, so the test's hook may call the rig.
  if (current->keep_report(words) && current->on_report) current->on_report(words);
  current->progress_.set();
  return 0;
}

bool Rig::keep_report(const Report& report) {
  const platform::Guard guard(lock_);
  if (report.at(0) == report::identity) {
    // Replies come in the order of the queries, so those a test asked for are served first. After
    // send(get_identity) and settle(), the first reply is kept and lowers the count from 1 to 0,
    // and the second ends the probe and stays hidden.
    if (identity_requests_ == 0 && std::exchange(probing_, false)) return false;
    // An identity that nobody asked for must not take the count below 0, or the next probe's reply
    // would be kept and settling would wait in vain.
    identity_requests_ = std::max(0, identity_requests_ - 1);
  }
  if (report[0] == report::touches) last_touches_ = report;
  reports_.push_back(report);
  return true;
}

void VEXA_CALL Rig::log_callback(const char* line) {
  const platform::Guard guard(current->lock_);
  // Stores a copy of the text, which is read long after this call has returned.
  current->lines_.emplace_back(line);
  current->progress_.set();
}

}  // namespace vexa::test
