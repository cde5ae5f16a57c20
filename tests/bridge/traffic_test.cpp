// Between host and chip, with no library in between.
#include "platform/thread.h"
#include "tests/bridge/host.h"

namespace vexa::test {
namespace {

using Traffic = BridgeTest;

// A message longer than one report is split, and each chunk repeats the total length so that the
// far end can tell when it has everything.
TEST_F(Traffic, AMessageIsCutIntoChunks) {
  start();
  const Buffer message = pattern(300);
  const auto chunk = [&](const char* head, size_t from, size_t size) {
    return head + hex(Bytes(message).subspan(from, size));
  };
  EXPECT_EQ(command(message), 0);
  const Lines reports = written.take();
  ASSERT_EQ(reports.size(), 6u);
  // 300 bytes are 01 2C in each head, and 00 36 is the chunk's own 54 bytes. The second byte
  // counts the 7 bytes of the head as well: 54 + 7 = 61, or 3D. Five chunks carry 270 bytes, so
  // the sixth has the last 30 (1E) and a count of 37 (25). The first chunk has code C1, the later
  // ones C2.
  EXPECT_EQ(reports[0], chunk("02 3D C1 01 2C 00 36 ", 0, 54));
  EXPECT_EQ(reports[1], chunk("02 3D C2 01 2C 00 36 ", 54, 54));
  EXPECT_EQ(reports[5], chunk("02 25 C2 01 2C 00 1E ", 270, 30));

  // An empty message still goes out, as a head alone, while a null pointer with a length and a
  // negative length are refused. The single line taken below proves that the refused two wrote
  // nothing.
  EXPECT_EQ(bridge->send_command(0, message.data(), 0), 0);
  EXPECT_EQ(bridge->send_command(0, nullptr, 2), -7);
  EXPECT_EQ(bridge->send_command(0, message.data(), -1), -6);
  EXPECT_EQ(written.take(), Lines{"02 07 C1 00 00 00 00"});
}

// The limit is tried from both sides: one byte more is refused before anything is written, and the
// limit itself arrives as one whole message. 65535 is also the most that the two length bytes of a
// head can hold. With path_b a longer report does not raise the limit of 256.
TEST_F(Traffic, EachBoardTakesMessagesUpToItsLimit) {
  const std::pair<BoardModel, size_t> cases[] = {{{}, 512},
                                                 {{.report_length = 255}, 65535},
                                                 {{.path_b = true}, 256},
                                                 {{.path_b = true, .report_length = 512}, 256}};
  for (const auto& [model, limit] : cases) {
    start(model);
    std::vector<Buffer> received;
    board->connect_chip({[&](Bytes data) { received.emplace_back(data.begin(), data.end()); }});
    EXPECT_EQ(command(pattern(limit + 1)), -6);
    EXPECT_EQ(written.take(), Lines{});
    EXPECT_EQ(command(pattern(limit)), 0);
    EXPECT_EQ(received, std::vector<Buffer>{pattern(limit)});
  }
}

// An acknowledge on the third try is still in time, while one due on the fourth is never asked
// for, so the command fails with -11 after the same three tries.
TEST_F(Traffic, AnAcknowledgeIsAskedForThreeTimes) {
  start({.path_b = true});
  // Neither an empty feature report nor one of another key is an acknowledge, and each ends a try.
  for (const char* nothing : {"01 00 00", "01 00 55 00 01 01"}) {
    for (const int good_try : {3, 4}) {
      int tries = 0;
      board->tamper([&](Buffer& report) {
        // Replaces whatever the board would have answered, and counts the tries on the way.
        report = bytes(++tries == good_try ? "01 00 C4 00 01 01" : nothing);
      });
      EXPECT_EQ(command(bytes("01 02")), good_try == 3 ? 0 : -11) << nothing;
      EXPECT_EQ(tries, 3) << nothing;
    }
  }
}

TEST_F(Traffic, MessagesOfTwoThreadsDoNotMix) {
  start();
  int whole = 0;
  // Each message has a single byte value and, at 54 bytes a chunk, needs four chunks. If chunks of
  // the two threads were mixed, a received message would hold both values and its count of the
  // first value would fall short of 200.
  const Buffer messages[] = {Buffer(200, 1), Buffer(200, 2)};
  board->connect_chip(
      {[&](Bytes data) { whole += std::count(data.begin(), data.end(), data[0]) == 200; }});
  {
    platform::Thread threads[2];
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(threads[i].start([&, i] {
        for (int n = 0; n < 50; ++n) command(messages[i]);
      }));
    }
    for (platform::Thread& thread : threads) thread.join();
  }
  // Two threads with 50 messages each. The threads are joined before the count is read.
  EXPECT_EQ(whole, 100);
}

TEST_F(Traffic, OnlyWholePacketsAreDelivered) {
  // Each report: bytes used, code, index, count, payload.
  const struct {
    const char* what;
    // The bytes used include the leading 03 and the count itself, so a head is 5 bytes. In
    // "whole", the report with 05 therefore carries nothing, and its FF lies beyond the used part.
    // A count of 04 cuts into the head, and 41 is 65, one more than the 64 bytes of the report.
    Lines reports;
    // Left null where nothing may be delivered.
    const char* packet;
  } cases[] = {
      {"whole", {"06 CA 00 03 01", "05 CC 01 03 FF", "07 CE 02 03 02 03"}, "01 02 03"},
      {"others in between",
       {"06 CA 00 02 01", "06 CA 00 00 FF", "06 C9 01 02 FF", "06 CF 01 02 FF", "06 CA 01 02 02"},
       "01 02"},
      {"last lost", {"06 CA 00 02 01", "06 CA 00 02 02", "06 CA 01 02 03"}, "02 03"},
      {"first lost", {"06 CA 01 02 01"}},
      {"middle lost", {"06 CA 00 03 01", "06 CA 02 03 02"}},
      {"repeated", {"06 CA 00 03 01", "06 CA 01 03 02", "06 CA 01 03 02", "06 CA 02 03 03"}},
      {"spliced", {"06 CA 00 03 01", "06 CA 01 02 02"}},
      {"shorter than its head", {"06 CA 00 02 01", "04 CA 01 02", "06 CA 01 02 02"}},
      {"longer than its report", {"41 CA 00 01"}},
  };
  // One start serves all cases, so what a broken packet leaves behind must not leak into the next
  // case.
  start();
  for (const auto& [what, reports, packet] : cases) {
    for (const std::string& text : reports) board->send_raw(pattern(64, "03 " + text));
    EXPECT_EQ(outcome(), packet ? Lines{"data " + std::string(packet)} : Lines{}) << what;
  }
  // 8192 bytes is the longest packet that is delivered; one byte more drops all of it.
  EXPECT_EQ(outcome_of(pattern(8193)), Lines{});
  EXPECT_EQ(outcome_of(pattern(8192)), Lines{"data " + hex(pattern(8192))});
}

TEST_F(Traffic, TheChipsTouchReportsBecomeRecords) {
  // Numbers are little-endian and a coordinate takes the low 13 bits of its word: 34 F2 is F234,
  // which leaves 1234 or 4660, and 10 60 leaves 16. E8 03 is the value 1000.
  const std::string first = "F3 FF 34 F2 10 60 E8 03 ";
  const std::string second = "09 00 01 00 FF 9F FF FF";
  const std::string padding = hex(Buffer(16, 0xEE)) + " ";
  const Lines touches{"touch 3 at 4660,16 flags 1,0 value 1000 of report 33025 with 10",
                      "touch 9 at 1,8191 flags 0,1 value 65535 of report 33025 with 10"};
  // A 12-byte head, then 8 bytes a touch. The low four bits of A2 give the two touches, and 01 81
  // is report 33025.
  const Buffer narrow = bytes("00 00 01 08 00 00 A2 00 00 00 01 81 " + first + second);
  start();
  EXPECT_EQ(outcome_of(narrow), touches);
  // With 02 in the third byte, touches lie 24 bytes apart, and the last one may end without its
  // padding.
  EXPECT_EQ(outcome_of(bytes("00 00 02 08 00 00 A2 00 00 00 01 81 " + first + padding + second)),
            touches);
  // Ten touches is the most: 12 + 10 * 8 = 92 bytes.
  EXPECT_EQ(outcome_of(pattern(92, "00 00 01 08 00 00 0A")).size(), 10u);

  // What is no sound touch report goes on as plain data: one byte too few for two touches, eleven
  // touches although 12 + 11 * 8 = 100 bytes would hold them, and no touches at all.
  for (const Buffer& other :
       {Buffer(narrow.begin(), narrow.end() - 1), pattern(100, "00 00 01 08 00 00 0B"),
        pattern(100, "00 00 01 08 00 00 A0")}) {
    EXPECT_EQ(outcome_of(other), Lines{"data " + hex(other)});
  }

  // With null for the arguments before data_callback, no records are made and the touch report
  // arrives whole as data. With no data callback either, packets are dropped quietly.
  for (const DataCallback data_callback : {DataCallback{on_data}, DataCallback{}}) {
    bridge->initialize(0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, data_callback);
    ASSERT_EQ(bridge->connect(0, nullptr, 0), 3);
    EXPECT_EQ(outcome_of(narrow), data_callback ? Lines{"data " + hex(narrow)} : Lines{});
    EXPECT_EQ(outcome_of(pattern(9)).size(), data_callback ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vexa::test
