// Loading engines and touch libraries, and the traffic that passes through them.
#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/bridge/host.h"

namespace vexa::test {
namespace {

using Loading = BridgeTest;

TEST_F(Loading, WithoutABoardAnEngineIsOnlyBound) {
  uint32_t word = 7;
  uint32_t* record = &word;
  int count = 9;
  const auto pass_through = [&] {
    return std::vector{bridge->get_config(&record, &count), bridge->set_config(record, 1),
                       bridge->check_compatibility(12, 2), bridge->load_config("A")};
  };
  EXPECT_EQ(pass_through(), std::vector(4, -13));

  probe_result = 42;
  EXPECT_EQ(bridge->load_engine(2, 0x01020304, "P"), 0);
  EXPECT_EQ(pass_through(), std::vector(4, 42));
  EXPECT_EQ(command(bytes("E9 E9")), 42);
  EXPECT_EQ(seen.take(),
            (Lines{"Ctrl D3 00 02 00 04 03 02 01", "GetConfig 07 09", "SetConfig 07 01",
                   "CheckTLCompatibility 0C 02", "LoadTLConfig 41", "Ctrl E9 E9"}));

  EXPECT_EQ(bridge->load_engine(1, 0, "P"), -13);
  EXPECT_EQ(pass_through(), std::vector(4, -13));
}

TEST_F(Loading, AnEngineIsToldTheBoardsVersionAndStarted) {
  const std::pair<BoardModel, std::string> cases[] = {
      {{}, "A0 02"}, {{.path_b = true}, "9E 02"}, {{.path_b = true, .version_minor = 1}, "A0 02"}};
  for (const auto& [model, code] : cases) {
    start(model);
    EXPECT_EQ(bridge->load_engine(2, -1, "P"), 0);
    EXPECT_EQ(seen.take(),
              (Lines{"Ctrl D3 00 02 00 FF FF FF FF", "Ctrl D0 00 02 00 00 00 " + code, "Init 50"}));
  }
}

TEST_F(Loading, EachStepLeavesTheTrafficWithSomeoneWhoCanTakeIt) {
  const auto engine = [&](int type) {
    return [=, this] { return bridge->load_engine(type, 0, ""); };
  };
  const auto touch = [&](int type) {
    return [=, this] { return bridge->load_touch_library(type, ""); };
  };
  const auto boot = [&](int mode) {
    return [=, this] { return bridge->enter_boot_loader(0, mode); };
  };
  const struct {
    const char* what;
    std::function<int()> step;
    int start_result;
    int result;
    std::string receiver;
  } steps[] = {
      {"unknown engine", engine(3), 0, -13, "data"},
      {"engine that fails", engine(2), -1, -14, "CopyData"},
      {"absent engine", engine(5), 0, -13, "CopyData"},
      {"incomplete engine", engine(1), 0, -13, "data"},
      {"unknown touch library", touch(5), 0, -16, "data"},
      {"touch library that fails", touch(8), -2, -17, "data"},
      {"touch library", touch(8), 0, 0, "AddFrame"},
      {"incomplete touch library", touch(6), 0, -16, "data"},
      {"touch library again", touch(8), 0, 0, "AddFrame"},
      {"no touch library", touch(0), 0, 0, "data"},
      {"engine", engine(2), 0, 0, "CopyData"},
      {"touch library behind an engine", touch(8), 0, 0, "CopyData"},
      {"boot loader in mode 0", boot(0), 0, 0, "CopyData"},
      {"boot loader in another mode", boot(-1), 0, 0, "data"},
      {"engine again", engine(2), 0, 0, "CopyData"},
      {"new connection", [&] { return bridge->connect(0, nullptr, 0); }, 0, 3, "data"},
  };
  start();
  for (const auto& step : steps) {
    probe_result = step.start_result;
    EXPECT_EQ(step.step(), step.result) << step.what;
    seen.take();
    EXPECT_EQ(outcome_of(bytes("00 08 00 08")), Lines{step.receiver + " 00 08 00 08"}) << step.what;
  }
}

class EngineMode : public BridgeTest {
 protected:
  void start_engine(const BoardModel& model = {}) {
    start(model);
    ASSERT_EQ(bridge->load_engine(2, 0, ""), 0);
    seen.take();
  }

  int send(const Buffer& packet) {
    return probe.send(packet.data(), static_cast<int>(packet.size()));
  }

  // Register 0x1234 stops the scan.
  static Buffer interrupt_mode_setup(uint16_t frame_length) {
    Buffer packet(36);
    WireWriter(packet).u16(0xDE).u16(0x10).seek(12).u16(frame_length).seek(28).u16(0x1234);
    return packet;
  }
};

TEST_F(EngineMode, PacketsFromTheChip) {
  const Buffer like_a_touch_report = pattern(4 + 0x0802, "00 08 02 08 00 00 01");
  const std::pair<Buffer, Lines> cases[] = {
      {bytes("D6 01 02 00 01 00"), {"Interrupt 01"}},
      {bytes("D6 01 00 00"), {}},
      {bytes("00 08 02 00 AA BB"), {"CopyData 00 08 02 00 AA BB"}},
      {bytes("D1 01 03 01 AA"),
       {"log Data|Tessell|Rx(5 bytes)|D1 01 81 00 AA ", "CopyData D1 01 03 01 AA"}},
      {bytes("D1 01 06"), {"log Data|Tessell|Rx(3 bytes)|D1 01 06 ", "CopyData D1 01 06"}},
      {like_a_touch_report, {"CopyData " + hex(like_a_touch_report)}},
      {bytes("00 00 01 08 00 00 01 00 00 00 00 00 01 00 02 00 03 00 04 00"),
       {"touch 1 at 2,3 flags 0,0 value 4 of report 0 with 0"}},
  };
  start_engine();
  for (const auto& [packet, expected] : cases) EXPECT_EQ(outcome_of(packet), expected);
}

TEST_F(EngineMode, PacketsFromTheEngine) {
  const struct {
    Buffer packet;
    int result;
    Lines reports;
    const char* title;
  } cases[] = {
      {bytes("E9 E9"), 0, {"02 04 E9 00"}},
      {bytes("E9 00"), 0, {"02 09 C1 00 02 00 02 E9 00"}},
      {bytes("F4 00"), 0, {"02 09 C1 00 02 00 02 F4 00"}},
      {bytes("72 0A 0B"), 0, {"02 05 72 0A 0B"}, "Tx(3 bytes)"},
      {bytes("72 0A"), -7, {}, "Tx(2 bytes) Fail"},
      {bytes("D1 00"), 0, {"02 09 C1 00 02 00 02 D1 00"}, "Tx(2 bytes)"},
      {pattern(9000), -6, {}, "Tx(9000 bytes) Fail"},
      {interrupt_mode_setup(100), -1, {}},
  };
  start_engine({.path_b = true, .status = 0x10});
  for (const auto& [packet, result, reports, title] : cases) {
    EXPECT_EQ(send(packet), result);
    EXPECT_EQ(written.take(), reports);
    const Lines logged = seen.take();
    EXPECT_EQ(logged,
              title ? Lines{"log Data|Tessell|" + (title + ("|" + hex(packet))) + " "} : Lines{});
  }
}

TEST_F(EngineMode, ReportsAndLogLinesReachTheHostWhileTheBoardIsRead) {
  start_engine();
  const Buffer report = bytes("00 00 01 08");
  for (const int result : {0, -1}) {
    EXPECT_EQ(probe.report(7, report.data(), 4), result);
    probe.log("line");
    bridge->disconnect(0);
  }
  EXPECT_EQ(seen.take(), (Lines{"data 00 00 01 08", "log line"}));
}

TEST_F(EngineMode, InInterruptModeOneReadTakesAFrame) {
  const struct {
    uint16_t frame_length;
    size_t reports;
    const char* last_command;
  } cases[] = {{3744, 64, "02 04 84 40"}, {3766, 64, "02 2B C1"}, {8182, 139, "02 04 84 8B"}};
  start_engine({.path_b = true});
  for (const auto& [frame_length, reports, last_command] : cases) {
    EXPECT_EQ(send(interrupt_mode_setup(frame_length)), 0);
    EXPECT_THAT(written.take().back(), testing::StartsWith(last_command));
    seen.take();
    const Buffer frame = pattern(frame_length + 10, "00 08");
    EXPECT_EQ(outcome_of(frame), Lines{"CopyData " + hex(frame)});
    EXPECT_EQ(board->read_length(), 64 * reports);
  }
}

TEST_F(EngineMode, StoppingTheScanRestartsTheReader) {
  start_engine();
  send(interrupt_mode_setup(100));
  const auto duration_ms = [&](const char* packet) {
    const uint64_t start_ms = platform::milliseconds();
    EXPECT_EQ(send(bytes(packet)), 0);
    return platform::milliseconds() - start_ms;
  };
  // The thread that has the callback is the only sign of a restart.
  platform::ThreadId reader = 0;
  const auto current_reader = [&] {
    in_callback = [&] { reader = platform::current_thread_id(); };
    outcome_of(bytes("00 08 00 00"));
    in_callback = {};
    return reader;
  };
  const platform::ThreadId first = current_reader();
  for (const char* other : {"D2 00 03 00 34 12 01 00 01 00", "D2 00 03 00 35 12 01 00 00 00",
                            "D1 00 03 00 34 12 01 00 00 00", "D2 00 02 00 34 12 00 00"}) {
    duration_ms(other);
    EXPECT_EQ(current_reader(), first) << other;
  }
  EXPECT_GE(duration_ms("D2 00 03 00 34 12 01 00 00 00"), 140u);
  EXPECT_NE(current_reader(), first);
}

TEST_F(EngineMode, RestartsLoseNoReportFromWhicheverThreadTheyCome) {
  constexpr int frame_count = 200;
  start_engine();
  std::vector<int> received;
  probe.on_call = [&](const char*, Bytes packet) {
    if (packet.empty()) return 0;
    received.push_back(packet[2]);
    if (received.size() % 25 == 0) send(interrupt_mode_setup(packet[2] * 7));
    return 0;
  };
  std::vector<int> sent;
  for (int i = 0; i < frame_count; ++i) {
    Buffer frame = pattern(400, "00 08");
    frame[2] = static_cast<uint8_t>(sent.emplace_back(i));
    board->send_packet(frame);
    if (i % 10 == 0) send(interrupt_mode_setup(i % 20 == 0 ? 100 : 1000));
  }
  EXPECT_THAT(outcome(), testing::Each(testing::StartsWith("log Data|Tessell|Tx(36 bytes)|")));
  bridge.reset();
  EXPECT_EQ(received, sent);
}

class TouchMode : public BridgeTest {
 protected:
  void start_library(int touch_type) {
    start();
    ASSERT_EQ(bridge->load_touch_library(touch_type, "P"), 0);
    EXPECT_EQ(seen.take(), touch_type ? Lines{"TouchInit 50"} : Lines{});
  }
};

TEST_F(TouchMode, PartsAreJoinedWholeOrNotAtAll) {
  const std::string like_a_touch_report = "01 08 00 00 01 00 00 00 00 00 01 00 02 00 03 00 04 00";
  const std::pair<Lines, Lines> cases[] = {
      {{"07 11 00 08 AA"}, {"AddFrame 07 11 00 08 AA"}},
      {{"07 11 F9 01"}, {"data 07 11 F9 01"}},
      {{"07 31 00 08", "07 32 AA", "00 00 BB", "07 33 CC"},
       {"data 00 00 BB", "AddFrame 07 31 00 08 AA CC"}},
      {{"07 21 F9 01", "07 22 AA"}, {"data 00 00 F9 01 AA"}},
      {{"07 21 00 08", "07 22 " + like_a_touch_report},
       {"AddFrame 07 21 00 08 " + like_a_touch_report}},
      {{"07 31 00 08", "07 33 AA"}, {}},
      {{"07 22 00 08"}, {}},
      {{"07 21 00 08 AA", "07 21 00 08 BB", "07 22 CC"}, {"AddFrame 07 21 00 08 BB CC"}},
  };
  start_library(8);
  for (const auto& [packets, expected] : cases) {
    for (const std::string& packet : packets) board->send_packet(bytes(packet));
    EXPECT_EQ(outcome(), expected) << packets[0];
  }
  for (const size_t size : {8193, 8192}) {
    const Buffer frame = pattern(size, "00 31 00 08");
    board->send_in_parts(frame, 3000);
    EXPECT_EQ(outcome(), size > 8192 ? Lines{} : Lines{"AddFrame " + hex(frame)});
  }
}

TEST_F(TouchMode, CommandsGoToTheLibraryOrToTheChip) {
  const std::string chip_data = "02 0A C1 00 03 00 03 ";
  const struct {
    const char* command;
    Lines calls;
    Lines reports;
  } cases[] = {
      {"00 0F 01", {"Command 00 0F 01"}, {}},
      {"E8 00 02", {}, {chip_data + "E9 00 02"}},
      {"E9 E9 03", {}, {"02 04 E9 00"}},
      {"F9 01 04", {}, {chip_data + "F9 01 04"}},
      {"F9 00 05", {"Command F9 00 05"}, {}},
      {"E9 00 06", {}, {chip_data + "E9 00 06"}},  // ends the mode
      {"F9 00 07", {}, {chip_data + "F9 00 07"}},
      {"E8 00 08", {}, {chip_data + "E8 00 08"}},
  };
  start_library(8);
  probe_result = 42;
  for (const auto& [text, calls, reports] : cases) {
    const Buffer buffer = bytes(text);
    EXPECT_EQ(command(buffer), calls.empty() ? 0 : 42);
    EXPECT_EQ(hex(buffer), text);
    EXPECT_EQ(seen.take(), calls);
    EXPECT_EQ(written.take(), reports);
  }
}

TEST_F(TouchMode, WithoutALibraryTheHostGetsTheFramesAndTheChipTheCommands) {
  start_library(0);
  board->send_in_parts(bytes("00 00 00 08 AA BB"), 4);
  EXPECT_EQ(outcome(), Lines{"data 00 21 00 08 AA BB"});
  EXPECT_EQ(command(bytes("F9 00")), 0);
  EXPECT_EQ(written.take(), Lines{"02 09 C1 00 02 00 02 F9 00"});
}

}  // namespace
}  // namespace vexa::test
