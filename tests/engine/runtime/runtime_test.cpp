// Messages, the ring and the executor, with a chip whose registers hold their own addresses.
#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/executor.h"
#include "Tessell2/runtime/log.h"
#include "platform/clock.h"
#include "registers.h"

namespace vexa::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using WordList = std::vector<uint16_t>;

class Runtime : public testing::Test {
 protected:
  Runtime() {
    self = this;
    store_callbacks({answer, nullptr, keep_line});
    clear_message(message);
  }
  ~Runtime() override { store_callbacks({}); }

  static void VEXA_CALL keep_line(const char* line) { self->lines.push_back(line); }

  static int VEXA_CALL answer(const uint8_t* packet, int length) {
    self->sent_at_us.push_back(microseconds());
    WordList& words = self->packets.emplace_back(length / 2);
    WireReader({packet, static_cast<size_t>(length)}).array(std::span(words));
    if (words.size() < 4) return 0;
    if (std::exchange(self->throws, false)) throw std::runtime_error("from the host");
    const bool broken = words[2] == self->broken_address;
    if (words[0] == 0x00D1) {
      WordList reply(broken ? words[3] - 1 : words[3]);
      std::iota(reply.begin(), reply.end(), words[2]);
      deliver_register_reply(*self->link, wire_bytes(std::span(reply)));
    }
    return broken ? -3 : 0;
  }

  void write(uint16_t address, const WordList& words) {
    message_add_write(message, address, wire_bytes(std::span(words)));
  }

  // Each record on the ring: its type, then its payload.
  std::vector<WordList> take_records() {
    std::vector<WordList> records;
    dispatch_queued_messages(link->ring, message, [&](const EngineRecord& record) {
      WordList& words = records.emplace_back(record.payload.begin(), record.payload.end());
      words.insert(words.begin(), record.type);
    });
    return records;
  }

  static int64_t microseconds() {
    return platform::performance_counter() * 1000000 / platform::performance_frequency();
  }

  // How long running the message takes.
  int64_t execute_timed() {
    const int64_t start = microseconds();
    execute_message(*link, message);
    return microseconds() - start;
  }

  static inline Runtime* self;
  std::unique_ptr<ChipLink> link = std::make_unique<ChipLink>();
  EngineMessage message;
  std::vector<WordList> packets;
  std::vector<int64_t> sent_at_us;
  std::vector<std::string> lines;
  uint16_t broken_address = 0xFFFF;
  bool throws = false;
};

TEST_F(Runtime, AMessageRemembersTheRecordThatDidNotFit) {
  write(0x2000, WordList(4080));
  message_add_delay(message, 1);
  EXPECT_EQ(message.used(), EngineMessage::capacity);
  EXPECT_FALSE(message.failed);
  message_add_request(message, Request::acknowledge);
  EXPECT_EQ(message.used(), EngineMessage::capacity);
  EXPECT_TRUE(message.failed);
}

TEST_F(Runtime, TheRingHolds126MessagesInOrder) {
  for (uint16_t round = 0; round < 2; ++round) {  // the second wraps around
    for (uint16_t tag = 0; tag < 126; ++tag) ASSERT_EQ(queue_chip_frame(link->ring, tag, 0, {}), 0);
    EXPECT_EQ(queue_host_command(link->ring, {8}), -1);
    EXPECT_THAT(std::exchange(lines, {}), ElementsAre("Error|Tessell: Buffer FULL!!||"));
    const auto records = take_records();
    ASSERT_EQ(records.size(), 126u);
    for (uint16_t tag = 0; tag < 126; ++tag) EXPECT_EQ(records[tag][1], tag);
  }
}

TEST_F(Runtime, WhatNoMessageCanHoldIsNotQueued) {
  EXPECT_EQ(queue_chip_frame(link->ring, 0, 0, std::vector<uint8_t>(8171)), -1);
  EXPECT_EQ(queue_host_command(link->ring, {8, WordList(4086)}), 1);
  EXPECT_THAT(lines, ElementsAre("Error|Tessell: can't add data to async IRQ buffer 1||",
                                 "Error|Tessell: failed to add message||"));
  EXPECT_THAT(take_records(), IsEmpty());
  EXPECT_EQ(queue_chip_frame(link->ring, 0, 0, std::vector<uint8_t>(8170)), 0);
}

TEST_F(Runtime, LongReadsAndWritesGoInChunks) {
  write(0x2000, WordList(251, 7));
  message_add_read(message, 0x1000, 1000);
  EXPECT_EQ(execute_message(*link, message).result, 8 + 8 + 4 + 1000);

  ASSERT_EQ(packets.size(), 4u);
  EXPECT_THAT(WordList(packets[0].begin(), packets[0].begin() + 4),
              ElementsAre(0x00D2, 252, 0x2000, 250));
  EXPECT_THAT(packets[1], ElementsAre(0x00D2, 3, 0x20FA, 1, 7));
  EXPECT_THAT(packets[2], ElementsAre(0x00D1, 2, 0x1000, 250));
  EXPECT_THAT(packets[3], ElementsAre(0x00D1, 2, 0x10FA, 250));
  WordList expected(3 + 500);
  std::iota(expected.begin() + 3, expected.end(), uint16_t{0x1000});
  std::copy_n(WordList{1, 0x1000, 1000}.begin(), 3, expected.begin());
  EXPECT_THAT(take_records(), ElementsAre(expected));
}

// A chunk of one byte reads no word, but it is read all the same.
TEST_F(Runtime, AnOddLongReadEndsInAChunkOfItsLastByte) {
  message_add_read(message, 0x1000, 501);
  message_add_read(message, 0x2000, 1003);
  execute_message(*link, message);
  EXPECT_THAT(packets,
              ElementsAre(ElementsAre(0x00D1, 2, 0x1000, 250), ElementsAre(0x00D1, 2, 0x10FA, 0),
                          ElementsAre(0x00D1, 2, 0x2000, 250), ElementsAre(0x00D1, 2, 0x20FA, 250),
                          ElementsAre(0x00D1, 2, 0x21F4, 1)));
}

TEST_F(Runtime, AFailureEndsItsRecordAndTheOthersStillRun) {
  broken_address = 0x2000;
  write(0x2000, WordList(300));
  message_add_read(message, 0x2000, 4);
  message_add_request(message, Request::resume_acknowledge);
  message_add_request(message, Request::bridge_reset);
  message_add_request(message, Request::acknowledge);
  message_add_marker(message, Marker::configured);
  EXPECT_EQ(execute_message(*link, message).write_error, -3);

  ASSERT_EQ(packets.size(), 3u);
  EXPECT_THAT(packets[2], ElementsAre(0xE9E9));
  EXPECT_THAT(take_records(), ElementsAre(WordList{1, 0x2000, 4, 0, 0}, WordList{2, 0, 0},
                                          WordList{0, 0x5600, 0x1234}));
  EXPECT_THAT(lines, ElementsAre("Error|Tessell: failed to write chip address[0x2000]: (-3)||",
                                 "Error|Tessell: failed to read from chip address[0x2000]: (-1)||",
                                 "Error|Tessell: unexpected message 13||"));
}

TEST_F(Runtime, OnlyAnsweredRequestsQueueAResponse) {
  EXPECT_EQ(execute_message(*link, message).result, 0);
  write(0x2000, {1});
  message_add_delay(message, 0);
  for (const uint16_t type : {0, 7, 9, 10, 11, 12, 13, 14, 15, 0x200}) {
    message_add_record(message, type, 4);
  }
  EXPECT_EQ(execute_message(*link, message).result, 0);
  EXPECT_THAT(take_records(), IsEmpty());
  EXPECT_THAT(packets, ElementsAre(ElementsAre(0x00D2, 3, 0x2000, 1, 1)));
  EXPECT_THAT(lines, ElementsAre("Error|Tessell: unexpected message 10||",
                                 "Error|Tessell: unexpected message 13||",
                                 "Error|Tessell: unexpected message 15||",
                                 "Error|Tessell: unexpected message 512||"));
}

// The control register takes its first word and a zero word, whatever the byte count.
TEST_F(Runtime, AWriteOfOneByteToTheControlRegisterWritesItsWord) {
  const uint8_t value = 0xFF;
  message_add_write(message, reg::control, {&value, 1});
  write(reg::control, {0x0012, 0x3456});
  execute_message(*link, message);
  EXPECT_THAT(packets, ElementsAre(ElementsAre(0x00D2, 4, reg::control, 2, 0x00FF, 0),
                                   ElementsAre(0x00D2, 4, reg::control, 2, 0x0012, 0)));
}

// Sleeps end late at times, but never early.
TEST_F(Runtime, DelaysLastWholeMilliseconds) {
  for (const auto& [delay_us, least_us] :
       std::vector<std::pair<uint32_t, int64_t>>{{0, 1000}, {999, 1000}, {20999, 20000}}) {
    clear_message(message);
    message_add_delay(message, delay_us);
    const int64_t elapsed = execute_timed();
    EXPECT_GE(elapsed, least_us) << delay_us;
    EXPECT_LT(elapsed, least_us + 500000) << delay_us;
  }
}

TEST_F(Runtime, StoppingTheScanGivesTheChipTimeBeforeTheControlWord) {
  write(reg::run_control, {0});
  execute_message(*link, message);
  ASSERT_THAT(packets, ElementsAre(ElementsAre(0x00D2, 3, reg::run_control, 1, 0),
                                   ElementsAre(0x00D1, 2, reg::control, 1),
                                   ElementsAre(0x00D2, 4, reg::control, 2, reg::control, 0)));
  EXPECT_GE(sent_at_us[1] - sent_at_us[0], 15000);
}

TEST_F(Runtime, AReadThatEndsInAnExceptionIsOver) {
  WordList words(1);
  throws = true;
  EXPECT_THROW(read_chip_registers(*link, 0x1000, words), std::runtime_error);
  deliver_register_reply(*link, std::vector<uint8_t>{1, 2});
  EXPECT_THAT(words, ElementsAre(0));
  EXPECT_EQ(read_chip_registers(*link, 0x1000, words), 0);
}

TEST_F(Runtime, EachLogLevelHasItsLine) {
  for (const LogLevel level : {LogLevel::message, LogLevel::error, LogLevel::data_sent,
                               LogLevel::data_received, LogLevel::debug}) {
    log_message(level, "%d%%", 5);
  }
  EXPECT_THAT(lines, ElementsAre("Message|Tessell: 5%||", "Error|Tessell: 5%||",
                                 "Data|Tessell|Tx|5%", "Data|Tessell|Rx|5%"));
}

#ifndef _WIN32
// Here the debugger's copy goes to standard error.
TEST_F(Runtime, TheDebuggerSeesTheTextAloneAndOnlyWithALogCallback) {
  setenv("VEXA_DEBUG_OUTPUT", "1", 1);
  const std::string long_text(3000, 'x');
  const auto debugger_copy = [&] {
    testing::internal::CaptureStderr();
    log_error("%d%%", 5);
    log_debug("%s", long_text.c_str());
    return testing::internal::GetCapturedStderr();
  };
  EXPECT_EQ(debugger_copy(), "5%" + long_text.substr(0, 2047) + "\n");
  store_callbacks({});
  EXPECT_EQ(debugger_copy(), "");
  unsetenv("VEXA_DEBUG_OUTPUT");
  EXPECT_THAT(lines, ElementsAre("Error|Tessell: 5%||"));
}
#endif

}  // namespace
}  // namespace vexa::engine
