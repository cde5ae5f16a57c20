#include "tests/bridge/host.h"

#include <utility>

#include "common/format.h"

namespace vexa::test {
namespace {

using platform::Module;

constexpr uint32_t patience_ms = 20'000;

BridgeTest* current = nullptr;

std::string hex_of(const uint8_t* data, int length) {
  return hex({data, static_cast<size_t>(length)});
}

}  // namespace

std::string hex(Bytes bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += "0123456789ABCDEF"[byte >> 4];
    text += "0123456789ABCDEF"[byte & 15];
  }
  return text;
}

Buffer bytes(const std::string& hex_text) {
  Buffer buffer;
  for (size_t i = 0; i < hex_text.size(); i += 3) {
    buffer.push_back(static_cast<uint8_t>(std::stoi(hex_text.substr(i, 2), nullptr, 16)));
  }
  return buffer;
}

Buffer pattern(size_t size, const std::string& hex_start) {
  Buffer buffer = bytes(hex_start);
  while (buffer.size() < size) buffer.push_back(static_cast<uint8_t>(buffer.size() % 251 + 1));
  return buffer;
}

void Journal::add(std::string line) {
  const platform::Guard guard(lock_);
  lines_.push_back(std::move(line));
  added_.set();
}

Lines Journal::take(size_t count) {
  for (bool patient = true;; patient = added_.wait(patience_ms)) {
    const platform::Guard guard(lock_);
    if (lines_.size() >= count || !patient) return std::exchange(lines_, {});
  }
}

BridgeTest::BridgeTest() {
  current = this;
  probe.on_call = [this](const char* name, Bytes arguments) {
    note(name + (" " + hex(arguments)));
    return probe_result;
  };
  static const Module probes[] = {Module("Tessell2.dll"), Module("ZNR50H.dll")};
  for (const Module& library : probes) {
    decltype(&Probe_Listen) listen;
    if (library.bind(listen, "Probe_Listen")) listen(&probe);
  }
}

BridgeTest::~BridgeTest() {
  bridge.reset();
  EXPECT_TRUE(!board || board->open_handles() == 0);
}

void BridgeTest::initialize(const BoardModel& model, int slot) {
  ASSERT_EQ(bridge->initialize(model.product_id, model.vendor_id, slot, 0x105, 0x107, 0x11234,
                               model.report_length == 255, on_log, on_touches,
                               slot == 1 ? on_data_of_slot_1 : on_data),
            0);
}

int BridgeTest::connect(const BoardModel& model) {
  initialize(model);
  board.emplace(model).watch([this](Bytes report) {
    while (report.size() > report[1] && report.back() == 0)
      report = report.first(report.size() - 1);
    written.add(hex(report));
  });
  return bridge->connect(0, nullptr, 0);
}

void BridgeTest::start(const BoardModel& model) {
  ASSERT_EQ(connect(model), 3);
  outcome();
  written.take();
}

int BridgeTest::command(const Buffer& buffer, int slot) {
  return bridge->send_command(slot, buffer.data(), static_cast<int>(buffer.size()));
}

Lines BridgeTest::outcome_of(const Buffer& packet) {
  board->send_packet(packet);
  return outcome();
}

Lines BridgeTest::outcome() {
  EXPECT_TRUE(board->wait_until_read());
  return seen.take();
}

void BridgeTest::note(std::string line) {
  if (current->in_callback) current->in_callback();
  current->seen.add(std::move(line));
}

void BridgeTest::on_log(const char* line) { note("log " + std::string(line)); }
void BridgeTest::on_data(const uint8_t* data, int length) { note("data " + hex_of(data, length)); }

void BridgeTest::on_data_of_slot_1(const uint8_t* data, int length) {
  note("slot 1 data " + hex_of(data, length));
}

void BridgeTest::on_touches(const TouchRecord* records, int count) {
  for (const TouchRecord& touch : std::span(records, static_cast<size_t>(count))) {
    EXPECT_EQ(touch.kind, 2);
    EXPECT_EQ(touch.reserved1 | touch.reserved2 | touch.reserved3 | touch.reserved4[0] |
                  touch.reserved4[1],
              0);
    const TouchRecordExtra& extra = *touch.extra;
    note(format_text("touch %d at %d,%d flags %d,%d value %d of report %d with %d", touch.id,
                     touch.x, touch.y, extra.x_flag, extra.y_flag, extra.touch_value,
                     extra.sequence, extra.report_value));
  }
}

}  // namespace vexa::test
