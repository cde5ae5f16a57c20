// The real libraries behind the bridge, from a finger on the panel to the host's callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "platform/clock.h"
#include "platform/thread.h"
#include "standins/station/station.h"
#include "standins/touch_chip/frame_report.h"
#include "tests/bridge/bridge_library.h"
#include "tests/engine/rig/reports.h"

namespace vexa::standin {

void PrintTo(const ProcessingLibrary& library, std::ostream* stream) { *stream << library.name; }

}  // namespace vexa::standin

namespace vexa::test {
namespace {

using standin::BoardModel;
using standin::ProcessingLibrary;

constexpr uint32_t patience_ms = 30'000;
constexpr int frames_to_settle = 12;
constexpr double touch_units_per_node = 100;

class EndToEnd : public testing::TestWithParam<ProcessingLibrary> {
 protected:
  EndToEnd() { self = this; }

  void connect_and_load(const BoardModel& model) {
    bridge->initialize(model.product_id, model.vendor_id, 0, 0, 0, 0, model.report_length == 255,
                       on_log, nullptr, on_data);
    ASSERT_EQ(bridge->connect(0, nullptr, 0), 3);
    const char* path = station->config_path.c_str();
    ASSERT_EQ(GetParam().engine ? bridge->load_engine(GetParam().type, 0, path)
                                : bridge->load_touch_library(GetParam().type, path),
              0);
  }

  // Returns when the library has dealt with the frames.
  void run_frames(int count) {
    constexpr uint8_t query[] = {command::get_identity, 0, 0, 0};
    for (int frame = 0; frame < count; ++frame) {
      ASSERT_TRUE(station->step());
      if (GetParam().engine) bridge->send_command(0, query, sizeof query);
      ASSERT_TRUE(frame_done.wait(patience_ms));
    }
  }

  void expect_to_find_a_finger(double row, double col) {
    station->panel.lift();
    run_frames(frames_to_settle);
    station->panel.place({standin::finger(row, col)});
    run_frames(frames_to_settle);
    const std::vector<Touch> found = touches();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(std::hypot(found[0].row - row, found[0].col - col), 0.25) << found[0];
  }

  std::vector<Touch> touches() {
    const platform::Guard guard(lock);
    return last_touches;
  }

  void take_engine_report(const Report& words) {
    if (words[0] == report::touches) last_touches = touches_of(words, *station->engine_config);
    if (words[0] == report::identity) frame_done.set();
  }

  void take_frame(Bytes packet) {
    last_touches.clear();
    const standin::FrameReport frame = standin::parse_frame_report(packet).value();
    for (const standin::ReportedTouch& touch : frame.touches) {
      last_touches.push_back({.row = touch.y() / touch_units_per_node - 0.5,
                              .col = touch.x() / touch_units_per_node - 0.5});
    }
    frame_done.set();
  }

  static void VEXA_CALL on_data(const uint8_t* data, int length) {
    const Bytes packet(data, static_cast<size_t>(length));
    const platform::Guard guard(self->lock);
    GetParam().engine ? self->take_engine_report(to_words(packet.subspan(2)))
                      : self->take_frame(packet);
  }

  static void VEXA_CALL on_log(const char* line) {
    if (std::string_view(line) == "-1|USB lost connection||") self->lost.set();
  }

  static inline EndToEnd* self = nullptr;
  platform::Lock lock;
  platform::Event frame_done;
  platform::Event lost;
  std::vector<Touch> last_touches;
  std::optional<standin::Station> station;
  std::optional<BridgeLibrary> bridge{std::in_place};
};

TEST_P(EndToEnd, AFingerIsFoundBeforeAndAfterAnUnplug) {
  const BoardModel model{.path_b = true};
  station.emplace(GetParam(), model);
  ASSERT_NO_FATAL_FAILURE(connect_and_load(model));
  expect_to_find_a_finger(10.3, 7.6);

  station->board.unplug();
  ASSERT_TRUE(lost.wait(patience_ms));
  station->board.plug_in();
  ASSERT_NO_FATAL_FAILURE(connect_and_load(model));
  expect_to_find_a_finger(20.5, 12.1);
}

// This board offers no interrupt mode, so an engine has to ask for each frame.
TEST_P(EndToEnd, EverythingUnloadsWithinASecondWhileFramesFlow) {
  const BoardModel model{.report_length = 255, .status = 0x10};
  station.emplace(GetParam(), model);
  ASSERT_NO_FATAL_FAILURE(connect_and_load(model));
  expect_to_find_a_finger(15.2, 4.4);

  std::atomic<bool> scanning = true;
  platform::Event scanned;
  platform::Thread scanner;
  ASSERT_TRUE(scanner.start([&] {
    while (scanning) {
      station->scan();
      scanned.set();
      platform::sleep_ms(8);
    }
  }));
  scanned.wait();
  const uint64_t start_ms = platform::milliseconds();
  bridge.reset();
  EXPECT_LT(platform::milliseconds() - start_ms, 1000u);
  EXPECT_EQ(station->board.open_handles(), 0u);
  scanning = false;
}

INSTANTIATE_TEST_SUITE_P(Libraries, EndToEnd, testing::ValuesIn(standin::processing_libraries),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace vexa::test
