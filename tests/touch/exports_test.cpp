// The exports, the ring and the worker.
#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"
#include "standins/touch_chip/config_writer.h"
#include "tests/touch/touch_fixture.h"

namespace vexa::test {

using namespace standin;

namespace {

using testing::ElementsAre;

const std::string success = "Success. ";
const std::string failure = "Failed [error code -1]. ";

// The fifth byte counts the two-byte units after the six-byte header. Adding 1 after the halving
// leaves room for at least one closing zero: the 9 characters of the success text give 9 / 2 + 1 =
// 5 units, so 10 bytes with one zero, and the 24 of the failure text give 13 units with two. The
// count is a single byte, so the text must stay below 510 characters.
ByteString reply_packet(const std::string& text) {
  ByteString packet = {0, 0, 0xF9, 0x01, static_cast<uint8_t>(text.size() / 2 + 1), 0};
  packet.insert(packet.end(), text.begin(), text.end());
  packet.resize(6 + 2 * packet[4]);
  return packet;
}

// A record with nothing to process, which comes back as it is.
ByteString bare_packet(uint32_t number) {
  return frame_packet(frame_record(tagged(0xA100, tagged(0, words({number, 0, 0, 0})))));
}

std::string init_error(int code) {
  return "Error|Touch DLL: Failed to initialize touch library: error code[" + std::to_string(code) +
         "]||";
}

TEST(TouchExports, BothLibrariesReturnFramesInOrderWithTheirTouches) {
  for (const char* library : {"ZNR50H", "ZNR50S"}) {
    TouchBench bench(library);
    bench.start();
    bench.panel.place({finger(10, 5)});
    for (int frame = 0; frame < 20; ++frame) ASSERT_EQ(bench.rig.add(bench.chip.next_packet()), 0);

    FrameReport report;
    // The reports begin at 2 because the start has already used up frame 1. Only the last report
    // is kept for the position check below.
    for (uint32_t number = 2; number <= 21; ++number) {
      report = bench.rig.take_report();
      EXPECT_EQ(report.number, number);
    }
    ASSERT_EQ(report.touches.size(), 1u) << library;
    // The finger is placed by row and then column, so x follows the 5 and y the 10.
    EXPECT_NEAR(report.touches[0].x(), 550, 5);
    EXPECT_NEAR(report.touches[0].y(), 1050, 5);
  }
}

TEST(TouchExports, InitRefusesWhatItCannotRunAndLogsWhy) {
  TouchRig rig;
  EXPECT_EQ(rig.add(bare_packet(1)), -1);
  EXPECT_EQ(rig.touch_init(0, nullptr, rig.log_callback, "x"), -1);
  EXPECT_EQ(rig.touch_init(0, rig.send_callback, nullptr, "x"), -1);
  EXPECT_EQ(rig.touch_init(0, rig.send_callback, rig.log_callback, nullptr), -1);
  EXPECT_EQ(rig.touch_init(0, rig.send_callback, rig.log_callback, "no such file"), -2);
  // Four starts were refused but only one line was logged, and it carries -1 although the missing
  // file made the call return -2.
  EXPECT_THAT(rig.log_lines(), ElementsAre(init_error(-1)));

  // Both names are set to 0 in the good file as well, because a parameter that a file lacks keeps
  // its earlier value and could carry over from one round to the next.
  const std::string channels = "channels 0x1600 u8 = 0  scale 0x1609 u8 = 0 ";
  // Several of these aim at the arithmetic of a size check: -32 * -20 is a harmless-looking 640,
  // 65536 * 65536 wraps to 0 in 32 bits, and 2147483647 extra rows overflow an int as soon as
  // anything is added.
  for (const char* change :
       {"columns = 0", "rows = -32 columns = -20", "rows = 52 columns = 41",
        "rows = 32 columns = 65", "rows = 65536 columns = 65536", "extra_rows = 0",
        "extra_rows = 2147483647", "noise_lines = 0", "noise_line_length = 0", "report_rate = 0",
        "column_pitch_um = 0", "max_touches = 11", "sensor_pattern = 4", "candidate_count = 0",
        "candidate_count = 9", "channels = 5 scale = 16", "channels = 1"}) {
    // A good start comes before each bad one, so the refused frame at the end of the round shows
    // that a failed restart also ends the run that was working.
    ASSERT_EQ(rig.init(channels), 0);
    EXPECT_EQ(rig.init(channels + change), -2) << change;
    EXPECT_EQ(rig.log_lines().back(), init_error(-2));
    EXPECT_EQ(rig.add(bare_packet(1)), -1);
  }
  // The command fails without a running library, yet its answer arrives: the send callback
  // outlives the failed start. It is the only reply, so refused frames send none.
  EXPECT_EQ(rig.text_command("resetBaseline"), -1);
  EXPECT_THAT(rig.replies(), ElementsAre(reply_packet(failure)));
}

TEST(TouchExports, ASecondInitKeepsTheMaskAndTheParametersThatItsFileLacks) {
  TouchBench bench;
  // The mask is set before the first start and has to survive both.
  bench.rig.capture(stage::raw_delta);
  bench.start();
  ASSERT_EQ(bench.rig.init_with_file(compile_touch_config("rows 0x100 i32 = 16")), 0);

  EXPECT_TRUE(bench.run().large_object) << "the new context takes a new baseline";
  // 16 rows come from the second file; the 20 columns are left from the first.
  EXPECT_EQ(bench.run().image(stage::raw_delta).size(), 16u * 20);
}

TEST(TouchExports, AddFrameStampsTheTimeAndChecksTheLengths) {
  TouchRig rig;
  rig.start();
  ByteString packet = bare_packet(1);
  // Puts a stale value where the time stamp goes. The first frame must still report 0, so the
  // field is overwritten and time counts from that frame.
  packet[42] = 0xFF;
  EXPECT_EQ(rig.process(packet).time_stamp_us, 0u);
  platform::sleep_ms(30);
  EXPECT_GT(rig.process(packet).time_stamp_us, 10'000u);

  packet.resize(8193);
  EXPECT_EQ(rig.add_frame(packet.data(), 8193), -1);
  // The stamp is written into the caller's own buffer, not just into a copy.
  EXPECT_GT(WireReader(packet).seek(42).u32(), 10'000u);
  EXPECT_EQ(rig.add_frame(packet.data(), 53), -1) << "one byte short of its record";
  EXPECT_EQ(rig.add_frame(packet.data(), 21), -1);
  EXPECT_EQ(rig.add_frame(packet.data(), -1), -1);
  EXPECT_EQ(rig.add_frame(nullptr, 54), -1);

  ByteString short_packet = frame_packet(frame_record({}));
  short_packet.resize(50, 0xAA);
  const ByteString before = short_packet;
  // The stamp fills bytes 42 to 45 and so needs a length of 46. At 45 the frame is accepted but
  // left unstamped, and the bytes beyond the given length are not touched either.
  EXPECT_EQ(rig.add_frame(short_packet.data(), 45), 0);
  EXPECT_EQ(short_packet, before);
}

TEST(TouchExports, AFullRingDropsItsOldestFrameAndStoppingSendsTheRest) {
  TouchRig rig;
  platform::Event release;
  // Holds the worker inside the callback for frame 0, so that the frames added next pile up in the
  // ring.
  rig.on_packet = [&](Bytes packet) {
    if (parse_frame_report(packet)->number == 0) release.wait();
  };
  rig.start();
  rig.process(bare_packet(0));
  // One more than the ring's 1024 places. Adding still returns 0 for the last one, and frame 1 is
  // what gets lost.
  for (uint32_t number = 1; number <= 1025; ++number) ASSERT_EQ(rig.add(bare_packet(number)), 0);
  // The worker must be let go before the stop below, which returns only after the waiting frames
  // have been sent.
  release.set();

  EXPECT_EQ(rig.touch_init(0, nullptr, nullptr, nullptr), -1);
  ASSERT_EQ(rig.waiting_frames(), 1024u);
  for (uint32_t number = 2; number <= 1025; ++number) ASSERT_EQ(rig.take_report().number, number);

  // The next packet is a text reply, not a frame report, and the old callback would read a number
  // from an empty result.
  rig.on_packet = {};
  EXPECT_EQ(rig.text_command("resetBaseline"), -1);
  EXPECT_THAT(rig.replies(), ElementsAre(reply_packet(failure))) << "the callbacks are kept";
}

TEST(TouchExports, CommandsAreAnsweredOrRefused) {
  TouchRig rig;
  rig.start();
  // 242 spaces and the 13 letters of the command make 255 characters, the longest text accepted;
  // one more is refused. The command is found anywhere in the text, but its case must match.
  const std::string longest = std::string(242, ' ') + "resetBaseline";
  const std::pair<std::string, bool> texts[] = {
      {"please resetBaseline", true},
      {"enableBaselineUpdate 0", true},
      {"enableFrequencySearch", true},
      {"disablePanelNormalization 1", true},
      {longest, true},
      {longest + " ", false},
      {"resetbaseline", false},
      {"", false},
  };
  for (const auto& [text, succeeds] : texts) {
    EXPECT_EQ(rig.text_command(text), succeeds ? 0 : -1) << text;
    EXPECT_EQ(rig.replies().back(), reply_packet(succeeds ? success : failure)) << text;
  }

  // The length is passed because the literal contains zeros, at the first of which the string
  // would otherwise end.
  const std::string unterminated = std::string("\xF9\0\0\0", 4) + "resetBaseline";
  for (const ByteString& packet :
       {ByteString{0xF9, 0}, ByteString(unterminated.begin(), unterminated.end())}) {
    const size_t replies = rig.replies().size();
    EXPECT_EQ(rig.send_command(packet), -1);
    // The count was taken before the call, so this index is the new reply, and at() throws if none
    // came.
    EXPECT_EQ(rig.replies().at(replies), reply_packet(failure));
  }

  // These packets are refused in silence, unlike the failed text commands above.
  const size_t replies = rig.replies().size();
  for (const ByteString& packet :
       {ByteString{0xF9}, joined({words({0x0F00, 4}), {0}}), words({0x0F00}), words({0x0F01, 4})}) {
    EXPECT_EQ(rig.send_command(packet), -1);
  }
  EXPECT_EQ(rig.replies().size(), replies);
}

TEST(TouchExports, ACallbackMayCallEveryExport) {
  TouchRig rig;
  platform::Event done;
  rig.on_packet = [&](Bytes packet) {
    const std::optional<FrameReport> report = parse_frame_report(packet);
    // A packet that is no frame report is the reply to a command, here the one sent from the
    // branch below. So an export is also called from within a reply's callback.
    if (!report) {
      rig.capture(stage::delta);
    } else if (report->number == 1) {
      EXPECT_EQ(rig.text_command("resetBaseline"), 0);
      // Restarts the library from the callback of the worker that is being replaced, so the call
      // must not wait for that callback to return. Frame 2 then goes to the new run.
      EXPECT_EQ(rig.init(), 0);
      EXPECT_EQ(rig.add(bare_packet(2)), 0);
      done.set();
    }
  };
  rig.start();
  EXPECT_EQ(rig.process(bare_packet(1)).number, 1u);
  done.wait();
  EXPECT_EQ(rig.take_report().number, 2u);
  EXPECT_EQ(rig.process(bare_packet(3)).number, 3u);
  // Stops the worker while done still exists; done is destroyed before rig.
  rig.touch_init(0, nullptr, nullptr, nullptr);
}

TEST(TouchExports, CommandsAndRestartsMayComeWhileFramesFlow) {
  TouchBench bench;
  bench.start();
  bench.panel.place({finger(10, 5)});
  const ByteString packet = bench.chip.next_packet();

  std::atomic<bool> stop = false;
  std::atomic<size_t> accepted = 0;
  platform::Thread feeder;
  ASSERT_TRUE(feeder.start([&] {
    for (; !stop; platform::sleep_ms(1)) {
      // Fewer than 8 frames are kept under way, so the ring never drops one and the totals can
      // match at the end. Only this thread raises accepted, and it does so before the next
      // comparison, so the unsigned difference cannot wrap. Frames refused during a restart add 0.
      if (accepted - bench.rig.waiting_frames() < 8) accepted += bench.rig.add(packet) == 0;
    }
  }));
  for (int round = 1; round <= 5; ++round) {
    // No report is taken in this test, so the count only grows, and each round waits for about
    // five more before it restarts.
    while (bench.rig.waiting_frames() < 5u * round) {
      EXPECT_EQ(bench.rig.text_command("resetBaseline"), 0);
      platform::sleep_ms(1);
    }
    EXPECT_EQ(bench.rig.init(), 0);
  }
  stop = true;
  // The feeder has to end before the final stop, which sends what is left in the ring; after that
  // every accepted frame must have its report.
  feeder.join();
  bench.rig.touch_init(0, nullptr, nullptr, nullptr);
  EXPECT_EQ(bench.rig.waiting_frames(), accepted);
}

}  // namespace
}  // namespace vexa::test
