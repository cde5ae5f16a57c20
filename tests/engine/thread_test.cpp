// The engines among the host's threads.
#include <atomic>
#include <climits>
#include <set>

#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

// The exported record, in the form that an import takes.
std::vector<uint32_t> importable_record(const Rig& rig) {
  std::vector<uint32_t> record = rig.record();
  record.insert(record.begin(), rig.config.get("config_count"));
  return record;
}

int import(Rig& rig, const std::vector<uint32_t>& record) {
  return rig.exports.set_config(record.data(), static_cast<int>(record.size()));
}

void load_import_and_read(Rig& rig, const std::vector<uint32_t>& record) {
  EXPECT_EQ(rig.exports.load_config(rig.config.path().c_str()), 0);
  EXPECT_EQ(import(rig, record), 0);
  EXPECT_EQ(rig.send(command::read_registers, {0x0100, 8}), 0);
}

// Sooner than the time-out that would have ended the engine's wait anyway.
void expect_prompt_unload(Rig& rig, uint64_t limit_ms = 4000) {
  const uint64_t start = platform::milliseconds();
  rig.unload();
  EXPECT_LT(platform::milliseconds() - start, limit_ms);
}

using Threads = EngineTest;
VEXA_TEST_ENGINES(Threads, tessell, tessell2, tessell4);

TEST_P(Threads, TheHostMayWorkWhileFramesFlow) {
  Rig rig(kind());
  rig.start();
  const std::vector<uint32_t> record = importable_record(rig);
  std::atomic<bool> done = false;
  platform::Thread host;
  ASSERT_TRUE(host.start([&] {
    for (int round = 0; round < 5; ++round) load_import_and_read(rig, record);
    done = true;
  }));
  while (!done) {
    EXPECT_TRUE(finds_a_finger(rig));
    // Makes the receive thread talk to the chip as well.
    rig.ask(command::set_frame_rates, {0x1478});
  }
  host.join();
  EXPECT_THAT(rig.errors(), IsEmpty());
}

TEST_P(Threads, ACallbackMayCallTheExports) {
  Rig rig(kind());
  std::vector<uint32_t> record;
  rig.on_report = [&](const Report& report) {
    if (report[0] != report::version) return;
    load_import_and_read(rig, record);
    EXPECT_EQ(rig.send(command::reset), 0);
  };
  rig.start();
  record = importable_record(rig);

  rig.send(command::get_version);
  std::vector<Report> confirmations;  // of the import, then of the reset
  rig.await(
      [&] {
        for (Report& report : only(report::config_status, rig.take_reports())) {
          confirmations.push_back(report);
        }
        return confirmations.size() == 2;
      },
      "the reset");
  EXPECT_EQ(rig.bring_ups(), 2);
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Threads, AResetFromACallbackDoesNotTakeTheChipFromAWaitingInit) {
  Rig rig(kind());
  std::atomic<bool> sent = false;
  std::atomic<bool> confirmed = false;
  rig.on_packet = [&](const Words&) {
    if (!sent.exchange(true)) rig.send(command::reset);
  };
  rig.on_report = [&](const Report& report) {
    if (report[0] == report::config_status) confirmed = true;
  };
  EXPECT_EQ(rig.init(), 0);
  rig.await([&] { return confirmed.load(); }, "the reset");
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Threads, ImportedSizesDoNotReachTheRunningPipeline) {
  Rig rig(kind());
  rig.start();
  std::vector<uint32_t> record = importable_record(rig);
  const int channels = rig.chip.map().drive_channels + rig.chip.map().sense_channels;
  record[1] = record[2] = 200;
  std::fill_n(record.begin() + 8, channels, 200);
  ASSERT_EQ(import(rig, record), 0);
  EXPECT_TRUE(finds_a_finger(rig));

  rig.send(command::drive_test, {2});
  EXPECT_TRUE(rig.step_until(0x80E1, 10));
}

TEST_P(Threads, AFullRingDropsTheNewestFrames) {
  constexpr int ring_capacity = 126;
  Rig rig(kind(), test_config(kind()).set_panel(10, 4).set("TouchRptMode", 1));
  platform::Event stalled;
  platform::Event released;
  rig.on_report = [&](const Report& report) {
    if (report[0] != report::version) return;
    stalled.set();
    released.wait();
  };
  rig.start();
  rig.send(command::get_version);
  stalled.wait();
  rig.take_reports();
  for (int frame = 0; frame < ring_capacity + 4; ++frame) rig.deliver(rig.chip.scan());
  EXPECT_EQ(rig.logged("Error|Tessell: Buffer FULL!!||"), 4);
  released.set();

  size_t frames = 0;
  rig.await([&] { return (frames += rig.take_reports().size()) >= ring_capacity; }, "the frames");
  rig.settle();
  EXPECT_EQ(frames + rig.take_reports().size(), size_t{ring_capacity});
}

TEST_P(Threads, ResetsLeaveOneInterruptThread) {
  Rig rig(kind());
  std::set<platform::ThreadId> readers;
  rig.on_packet = [&](const Words& packet) {
    if (packet[0] == 0xF4) readers.insert(platform::current_thread_id());
  };
  rig.grants_frame_head = false;
  ASSERT_EQ(rig.init(), 0);
  rig.send(command::reset);
  rig.send(command::reset);
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
  expect_prompt_unload(rig);
  EXPECT_THAT(readers, SizeIs(1));
}

TEST_P(Threads, UnloadingEndsABringUpThatKeepsFailing) {
  Rig rig(kind());
  rig.start();
  rig.chip.set_faults({.low_dco_failures = INT_MAX});
  rig.send(command::reset_chip);
  rig.await_line("DCO calibration failed (Nmin)");
  expect_prompt_unload(rig);
}

TEST_P(Threads, UnloadingEndsTheWaitForAMuteChip) {
  Rig rig(kind());
  rig.start();
  rig.chip.set_faults({.mute = true});
  rig.send(command::reset_chip);
  rig.await(
      [&] {
        const std::vector<Words> packets = rig.take_packets();
        return !packets.empty() && packets.back()[0] == 0xD1;
      },
      "a register read");
  expect_prompt_unload(rig, 1500);
}

}  // namespace
}  // namespace vexa::test
