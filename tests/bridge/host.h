// A host for the bridge's tests, which writes down all that it sees as text.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "standins/board/board.h"
#include "tests/bridge/bridge_library.h"
#include "tests/bridge/probe.h"

namespace vexa::test {

using standin::Board;
using standin::BoardModel;
using Buffer = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// "02 03 80" and back.
std::string hex(Bytes bytes);
Buffer bytes(const std::string& hex_text);
// Bytes that differ from their neighbours, behind the given start.
Buffer pattern(size_t size, const std::string& hex_start = "");

// Lines that any thread may add to.
class Journal {
 public:
  void add(std::string line);
  // Empties the journal, once it has `count` lines or has waited very long for them.
  Lines take(size_t count = 0);

 private:
  platform::Lock lock_;
  platform::Event added_;
  Lines lines_;
};

class BridgeTest : public testing::Test {
 protected:
  BridgeTest();
  ~BridgeTest() override;

  // Gives the slot the settings that the board needs. Slot 1 has a data callback of its own.
  void initialize(const BoardModel& model = {}, int slot = 0);
  // Plugs in `board`, initialises slot 0 and connects.
  int connect(const BoardModel& model = {});
  // The same, for a test that starts from there: the journals are left empty.
  void start(const BoardModel& model = {});

  int command(const Buffer& buffer, int slot = 0);
  // Sends a packet from the chip, and returns what has come of it.
  Lines outcome_of(const Buffer& packet);
  Lines outcome();

  // Callbacks ("log ...", "data ...", "touch ...") and the probes' calls, in order.
  Journal seen;
  // Output reports, up to their count or their last byte that is not 0.
  Journal written;
  // Runs inside each callback.
  std::function<void()> in_callback;
  ProbeListener probe;
  int probe_result = 0;

  std::optional<Board> board;
  std::optional<BridgeLibrary> bridge{std::in_place};

  static void VEXA_CALL on_log(const char* line);
  static void VEXA_CALL on_touches(const TouchRecord* records, int count);
  static void VEXA_CALL on_data(const uint8_t* data, int length);

 private:
  static void VEXA_CALL on_data_of_slot_1(const uint8_t* data, int length);
  static void note(std::string line);
};

}  // namespace vexa::test
