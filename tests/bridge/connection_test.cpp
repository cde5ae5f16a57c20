#include "platform/clock.h"
#include "tests/bridge/host.h"

namespace vexa::test {
namespace {

using Connection = BridgeTest;

const std::string chip_table = "02 11 85 07 00 30 91 00 30 92 00 60 A1 00 60 A2 00 60 B1";
const std::string bus_config = "02 07 87 05 12 34 00";
const std::string lost = "log -1|USB lost connection||";

TEST_F(Connection, EachBoardIsConfiguredByItsPathAndTellsItsVersion) {
  const Lines path_a{"02 02 73", chip_table, "02 03 89", "02 03 89", "02 04 83 01"};
  const Lines path_b{"02 04 84 02", bus_config, chip_table, "02 03 89", "02 04 83 01"};
  const struct {
    BoardModel model;
    const char* version;
  } cases[] = {
      {{.version_minor = 7}, "VexaBridge v2.7"},
      {{.report_length = 255, .version_major = 11}, "Ardentis Bridge v11.0"},
      {{.path_b = true, .input_report_surplus = 1, .version_minor = 3}, "VexaBridge v2.3.0"},
      {{.path_b = true, .report_length = 255, .vendor_id = 1, .product_id = 2},
       "VexaBridge v2.0.0"},
  };
  for (const auto& [model, version] : cases) {
    SCOPED_TRACE(version);
    ASSERT_EQ(connect(model), 3);
    EXPECT_EQ(written.take(), model.path_b ? path_b : path_a);
    EXPECT_STREQ(bridge->get_version(0), version);
    EXPECT_EQ(bridge->is_board_connected(0), 1);
    EXPECT_EQ(outcome_of(pattern(700)), Lines{"data " + hex(pattern(700))});
    EXPECT_EQ(board->read_length(), model.report_length);

    EXPECT_EQ(bridge->disconnect(0), 0);
    EXPECT_EQ(written.take(), Lines{"02 03 80"});
    EXPECT_EQ(board->open_handles(), 0u);
    EXPECT_EQ(bridge->get_version(0), nullptr);
    EXPECT_EQ(bridge->is_board_connected(0), 0);
    EXPECT_EQ(seen.take(), Lines{});
  }
}

TEST_F(Connection, OnlyAMatchingBoardIsTaken) {
  initialize({}, 2);
  initialize({}, 3);
  EXPECT_EQ(bridge->connect(3, nullptr, 0), -3);

  const Board strangers[] = {
      Board({.vendor_id = 1}), Board({.product_id = 1}), Board({.path_b = true, .vendor_id = 1}),
      Board({.path_b = true, .product_id = 1}), Board({.path_b = true, .serial_number = ""})};
  EXPECT_EQ(bridge->connect(3, nullptr, 0), -3);

  const Board for_slot_3({.path_b = true, .serial_number = "VEXA00003"});
  EXPECT_EQ(bridge->connect(2, nullptr, 1), -3);
  EXPECT_EQ(bridge->connect(3, nullptr, 1), 3);
  EXPECT_EQ(for_slot_3.open_handles(), 1u);

  const Board left({.serial_number = "LEFT", .version_major = 5});
  const Board right({.serial_number = "RIGHT", .version_major = 6});
  for (const auto& [filter, version] :
       {std::pair<const char*, const char*>{"RIGHT", "VexaBridge v6.0"},
        {nullptr, "VexaBridge v5.0"},
        {"NEITHER", "VexaBridge v2.0.0"}}) {
    EXPECT_EQ(bridge->connect(2, filter, 0), 3);
    EXPECT_STREQ(bridge->get_version(2), version);
  }
  for (const Board& stranger : strangers) EXPECT_EQ(stranger.open_handles(), 0u);
  EXPECT_EQ(left.open_handles() + right.open_handles(), 0u);
}

TEST_F(Connection, AChipThatIsNotReadyGetsNoTraffic) {
  ASSERT_EQ(connect({.status = 0}), 2);
  EXPECT_STREQ(bridge->get_version(0), "VexaBridge v2.0");
  EXPECT_EQ(outcome_of(bytes("00 00 A0 01 01 00 20 00")), Lines{});
  EXPECT_EQ(bridge->is_board_connected(0), 0);
  // Nor does that late signal count for the next attempt.
  EXPECT_EQ(bridge->connect(0, nullptr, 0), 2);
}

TEST_F(Connection, AVersionIsBelievedOnlyWhole) {
  // Each changes the feature reports that hold the version: 01 00 89 00 06 04 ..., then 02 more.
  const std::function<void(Buffer&)> faults[] = {
      [](Buffer& report) { report.clear(); },
      [](Buffer& report) { report[2] = 0x55; },
      [](Buffer& report) { report[3] = 1; },  // more than the buffer holds
      [](Buffer& report) { report[4] = 5; },
      [](Buffer& report) { report[5] = 59; },  // more than the report holds
      [first = true](Buffer& report) mutable {
        if (!std::exchange(first, false)) report[2] = 0x55;  // and so on, for ever
      },
  };
  start({.path_b = true});
  for (const auto& fault : faults) {
    board->tamper(fault);
    EXPECT_EQ(bridge->connect(0, nullptr, 0), 1);
    EXPECT_EQ(bridge->get_version(0), nullptr);
    EXPECT_EQ(bridge->is_board_connected(0), 0);
    EXPECT_EQ(written.take().back(), "02 03 89");
  }
  EXPECT_EQ(bridge->disconnect(0), 0);
  EXPECT_EQ(board->open_handles(), 1u);

  start();
  board->tamper([](Buffer& reply) { reply[3] = 1; });
  EXPECT_EQ(bridge->connect(0, nullptr, 0), 1);
  EXPECT_EQ(written.take().back(), "02 03 89");
}

TEST_F(Connection, AnotherSlotsBoardKindLeavesAnOpenBoardItsReports) {
  start();
  initialize({.report_length = 255}, 2);
  EXPECT_EQ(bridge->power_chip(0, 0), 0);
  EXPECT_EQ(written.take(), Lines{"02 04 83 00"});
  EXPECT_EQ(outcome_of(pattern(100)), Lines{"data " + hex(pattern(100))});
  EXPECT_EQ(board->read_length(), 64u);
}

TEST_F(Connection, ASecondAttemptIsRefusedAndDisturbsNothing) {
  start();
  std::vector<int> results;
  board->watch([&](Bytes) { results.push_back(bridge->connect(0, nullptr, 0)); });
  EXPECT_EQ(bridge->connect(0, nullptr, 0), 3);
  EXPECT_EQ(results, std::vector<int>(5, -10));
}

TEST_F(Connection, ASlotOutsideTheTableAndOneWithoutABoardAreRefused) {
  const Buffer data = bytes("01 02");
  for (const int slot : {-1, 4, 2}) {
    const int refusal = slot == 2 ? -2 : -1;
    EXPECT_EQ(command(data, slot), refusal);
    EXPECT_EQ(bridge->power_chip(slot, 1), refusal);
    EXPECT_EQ(bridge->enter_boot_loader(slot, 0), refusal);
    EXPECT_EQ(bridge->exit_boot_loader(slot), refusal);
    EXPECT_EQ(bridge->flash(slot, 0, data.data(), 2), refusal);
    EXPECT_EQ(bridge->read_flash_crc(slot, 0, 2), 0);
    EXPECT_EQ(bridge->is_board_connected(slot), 0);
    EXPECT_EQ(bridge->get_version(slot), nullptr);
    EXPECT_EQ(bridge->connect(slot, nullptr, 0), slot == 2 ? -3 : -1);
    const int result = slot == 2 ? 0 : -1;
    EXPECT_EQ(bridge->reset_bridge(slot), result);
    EXPECT_EQ(bridge->disconnect(slot), result);
    EXPECT_EQ(bridge->initialize(0, 0, slot, 0, 0, 0, 0, nullptr, nullptr, nullptr), result);
  }
}

TEST_F(Connection, PowerAndResetAreBareCommands) {
  start();
  EXPECT_EQ(bridge->power_chip(0, 2), 0);
  EXPECT_EQ(bridge->power_chip(0, 3), 0);
  EXPECT_EQ(bridge->reset_bridge(0), 0);
  EXPECT_EQ(written.take(), (Lines{"02 04 83 00", "02 04 83 01", "02 03 80", "02 04 84 02",
                                   bus_config, chip_table}));
}

TEST_F(Connection, AnotherSlotLeavesTheFirstAndItsEngineAlone) {
  start();
  ASSERT_EQ(bridge->load_engine(2, 0, ""), 0);
  const BoardModel model{.path_b = true, .vendor_id = 1};
  Board second(model);
  initialize(model, 1);
  ASSERT_EQ(bridge->connect(1, "NONE", 0), 3);
  seen.take();

  const Buffer frame = bytes("00 08 00 00");
  second.send_packet(frame);
  EXPECT_EQ(seen.take(1), Lines{"slot 1 data 00 08 00 00"});
  EXPECT_EQ(command(frame, 1), 0);
  second.unplug();
  EXPECT_EQ(seen.take(1), Lines{lost});
  EXPECT_EQ(bridge->disconnect(1), 0);

  EXPECT_EQ(written.take(), Lines{});
  EXPECT_EQ(outcome_of(frame), Lines{"CopyData 00 08 00 00"});
}

TEST_F(Connection, ALostBoardIsToldOnceEndsTheModeAndCanComeBack) {
  for (const bool path_b : {false, true}) {
    start({.path_b = path_b});
    ASSERT_EQ(bridge->load_engine(2, 0, ""), 0);
    seen.take();
    path_b ? board->send_raw(pattern(63)) : board->unplug();
    EXPECT_EQ(seen.take(1), Lines{lost});
    EXPECT_EQ(bridge->is_board_connected(0), 0);
    EXPECT_EQ(command(bytes("08 00")), path_b ? 0 : -5);
    EXPECT_EQ(probe.report(0, nullptr, 0), -1);

    board->plug_in();
    EXPECT_EQ(bridge->connect(0, nullptr, 0), 3);
    EXPECT_EQ(outcome_of(bytes("00 08 00 00")), Lines{"data 00 08 00 00"});
    EXPECT_EQ(board->open_handles(), 1u);
  }
}

TEST_F(Connection, AStalledWriteIsCancelledAndNeverArrives) {
  start();
  board->stall(true);
  EXPECT_EQ(bridge->power_chip(0, 0), -5);
  board->stall(false);
  EXPECT_EQ(command(bytes("E9 E9")), 0);
  EXPECT_EQ(written.take(), Lines{"02 04 E9 00"});
}

TEST_F(Connection, ACallbackMayDisconnectAndReconnect) {
  start();
  in_callback = [&] {
    EXPECT_EQ(bridge->disconnect(0), 0);
    EXPECT_EQ(board->open_handles(), 0u);
    EXPECT_EQ(bridge->connect(0, nullptr, 0), 3);
  };
  for (int round = 0; round < 3; ++round) {
    board->send_packet(pattern(100));
    EXPECT_EQ(seen.take(1), Lines{"data " + hex(pattern(100))});
  }
}

TEST_F(Connection, ACallbackThatOutstaysADisconnectKeepsItsData) {
  start();
  platform::Event entered;
  platform::Event released;
  in_callback = [&] {
    entered.set();
    released.wait();
  };
  board->send_packet(bytes("00 00 01 08 00 00 01 00 00 00 00 00 00 00 05 00 06 00 00 00"));
  entered.wait();
  EXPECT_EQ(bridge->disconnect(0), 0);
  EXPECT_EQ(board->open_handles(), 0u);
  released.set();
  EXPECT_EQ(seen.take(1), Lines{"touch 0 at 5,6 flags 0,0 value 0 of report 0 with 0"});
}

TEST_F(Connection, UnloadingAmidTrafficIsPromptAndRestartsNoLibraryNeedlessly) {
  for (const bool path_b : {false, true}) {
    start({.path_b = path_b});
    ASSERT_EQ(bridge->load_touch_library(8, ""), 0);
    ASSERT_EQ(bridge->load_engine(2, 0, ""), 0);
    seen.take();
    for (int i = 0; i < 20; ++i) board->send_packet(pattern(500, "00 08"));

    const uint64_t start_ms = platform::milliseconds();
    bridge.reset();
    EXPECT_LT(platform::milliseconds() - start_ms, 1000u);
    EXPECT_EQ(board->open_handles(), 0u);
    Lines calls = seen.take();
    std::erase_if(calls, [](const std::string& call) { return call.starts_with("CopyData"); });
    const bool taken_back = !platform::nested_unload_keeps_code_mapped;
    EXPECT_EQ(calls, taken_back ? (Lines{"TouchInit ", "Init "}) : Lines{});
    EXPECT_EQ(probe.report == nullptr, taken_back);

    bridge.emplace();
    EXPECT_EQ(bridge->check_compatibility(12, 2), -13);
  }
}

}  // namespace
}  // namespace vexa::test
