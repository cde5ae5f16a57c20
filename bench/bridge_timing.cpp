// The bridge by the clock: how soon a frame reaches the engine, and whether a fast chip loses any.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/one_core.h"
#include "bench/probed_bridge.h"
#include "platform/hid.h"
#include "platform/thread.h"
#include "standins/station/station.h"

namespace vexa::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;

constexpr size_t report_length = 64;
constexpr int hand_offs = 2000;
constexpr double hand_off_limit = 2;
constexpr int frames_per_second = 1200;
constexpr int flood_frames = 5 * frames_per_second;

// From a frame's last report leaving the board to the moment that the receiver notes.
struct HandOff {
  // Noted on the receiver's side. The timing relies on wait_until_read not returning before this
  // is set for the last report.
  Clock::time_point arrival;
  std::vector<double> durations_us;

  void time(standin::Board& board, Bytes reports) {
    // All reports but the last go out beforehand, so only the final one is timed and the handling
    // of the earlier ones is left out.
    board.send_raw(reports.first(reports.size() - report_length));
    board.wait_until_read();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // the receiver falls asleep
    const Clock::time_point start = Clock::now();
    board.send_raw(reports.last(report_length));
    board.wait_until_read();
    durations_us.push_back(Microseconds(arrival - start).count());
  }

  // Sorts in place and takes the upper of the two middle values, item 1000 of 2000 counting from
  // 0. A few stalls of the scheduler hardly move it.
  double median_us() {
    std::sort(durations_us.begin(), durations_us.end());
    return durations_us[durations_us.size() / 2];
  }
};

std::vector<uint8_t> reports_of(Bytes packet) {
  std::vector<uint8_t> reports;
  standin::Board board;
  // The hook sees each report as the board cuts the packet up, which yields the raw reports to
  // send piecemeal later.
  board.tamper([&](auto& report) { reports.insert(reports.end(), report.begin(), report.end()); });
  board.send_packet(packet);
  return reports;
}

bool time_hand_off() {
  const OneCore one_core;
  HandOff bridged;
  ProbedBridge rig([&] { bridged.arrival = Clock::now(); });
  const std::vector<uint8_t> reports = reports_of(rig.frame);

  HandOff bare;
  standin::Board bare_board({.path_b = true});
  const auto device =
      platform::HidDevice::open(list_device_interfaces(platform::InterfaceClass::hid).at(0).path);
  const auto read = [&] {
    std::vector<uint8_t> buffer(reports.size());
    while (device->read(buffer)) bare.arrival = Clock::now();
  };
  platform::Thread reader;
  if (!reader.start(read, platform::Priority::highest)) return false;  // as the bridge's own
  // Taking turns exposes both ways to the same changes in the machine's load.
  for (int i = 0; i < hand_offs; ++i) {
    bridged.time(rig.board, reports);
    bare.time(bare_board, reports);
  }
  // The reader loops until a read fails, so without this the join would wait on a read that
  // nothing completes.
  device->interrupt_read();
  reader.join();

  const double ratio = bridged.median_us() / bare.median_us();
  std::printf("Last report to engine: %.1f us, %.2f times a bare hand-off (%.1f us; limit %.0f)\n",
              bridged.median_us(), ratio, bare.median_us(), hand_off_limit);
  return ratio <= hand_off_limit;
}

constexpr uint16_t frame_report_id = 0x0800;
constexpr uint16_t identity_report_id = 0x0108;

// The callback is a plain function without a context, so what it shares with the test is global;
// it may run on another thread, hence the atomic.
std::atomic<int> frames_reported = 0;
platform::Event* identified = nullptr;

void VEXA_CALL count_frames(const uint8_t* data, int length) {
  const uint16_t id = WireReader({data, static_cast<size_t>(length)}).seek(2).u16();
  if (id == frame_report_id) ++frames_reported;
  if (id == identity_report_id) identified->set();
}

bool flood_tessell2() {
  constexpr uint8_t report_each_frame[] = {24, 0, 1, 0, 0, 0};
  constexpr uint8_t ask_identity[] = {8, 0, 0, 0};
  platform::Event identity_came;
  identified = &identity_came;
  standin::Station station(standin::processing_libraries[1]);
  const test::BridgeLibrary bridge;
  bridge.initialize(0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, count_frames);
  if (bridge.connect(0, nullptr, 0) != VEXA_READY || bridge.load_engine(2, 0, "") != VEXA_OK) {
    return false;
  }
  // The engine works in order, so its reply shows that it has dealt with all before.
  const auto catch_up = [&] {
    station.board.wait_until_read();
    bridge.send_command(0, ask_identity, sizeof ask_identity);
    identity_came.wait(10'000);
  };
  // These frames go one at a time, before the fingers are placed and before a report for each
  // frame is asked for.
  for (int frame = 0; frame < 10; ++frame) {
    station.step();
    catch_up();
  }
  station.panel.place({standin::finger(5, 5), standin::finger(12, 18), standin::finger(18, 8),
                       standin::finger(25, 17), standin::finger(30, 6)});
  bridge.send_command(0, report_each_frame, sizeof report_each_frame);

  const Clock::time_point start = Clock::now();
  for (int frame = 0; frame < flood_frames; ++frame) {
    // Due times count from the start, so one late wake-up does not delay the rest: frame 1200 is
    // due after 1 s whatever came before.
    std::this_thread::sleep_until(start + Microseconds(1e6 * frame / frames_per_second));
    station.scan();
  }
  // Taken before catch_up, whose wait would lower the rate.
  const double rate = 1e6 * flood_frames / Microseconds(Clock::now() - start).count();
  catch_up();
  std::printf("Through Tessell2 at %.0f frames a second: %d of %d frames lost\n", rate,
              flood_frames - frames_reported, flood_frames);
  // Surplus reports fail this as lost ones do, and so does a rate below 1188 frames a second,
  // which would be too gentle a flood.
  return frames_reported == flood_frames && rate >= 0.99 * frames_per_second;
}

}  // namespace
}  // namespace vexa::bench

int main() {
  // Both run before the verdict, so a failure of the first does not hide the second.
  const bool prompt = vexa::bench::time_hand_off();
  const bool lossless = vexa::bench::flood_tessell2();
  if (!prompt || !lossless) std::puts("FAILED");
  return prompt && lossless ? 0 : 1;
}
