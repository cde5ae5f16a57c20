// Each library behind the bridge, while the host and the cable do their worst.
#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/toolkit/studio_test.h"
#include "vexa/touch.h"

namespace vexa::test {
namespace {

using standin::Station;

// Runs `work` on a thread of its own so many times, or until it is destroyed.
class Chore {
 public:
  Chore(int times, uint32_t pause_ms, const std::function<void()>& work) {
    EXPECT_TRUE(thread_.start([this, times, pause_ms, work] {
      for (int time = 0; time < times && !stopping_; ++time) {
        work();
        begun_.set();
        platform::sleep_ms(pause_ms);
      }
    }));
    begun_.wait();
  }
  ~Chore() {
    stopping_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stopping_ = false;
  platform::Event begun_;
  platform::Thread thread_;
};

using EndToEnd = StudioTest;
VEXA_TEST_LIBRARIES(EndToEnd, all_libraries);

TEST_P(EndToEnd, AFingerIsFoundBeforeAndAfterAnUnplug) {
  Station station(GetParam(), hid_board);
  Studio studio(station);
  studio.start();
  EXPECT_TRUE(finds_a_finger(studio));
  studio.replug();
  studio.start();
  EXPECT_TRUE(finds(studio, {standin::finger(20.5, 12.1)}));
}

TEST_P(EndToEnd, EverythingUnloadsWithinASecondWhileFramesFlow) {
  Station station(GetParam(), interrupt_board);
  Studio studio(station);
  studio.start();
  EXPECT_TRUE(finds_a_finger(studio));

  const Chore scanner(INT32_MAX, 8, [&] { station.scan(); });
  const uint64_t start_ms = platform::milliseconds();
  studio.bridge.reset();
  EXPECT_LT(platform::milliseconds() - start_ms, 1000u);
  EXPECT_EQ(station.board.open_handles(), 0u);
}

// No faster than the bridge reads: the board's replies would wait behind the frames.
void scan_if_powered(Studio& studio) {
  if (studio.bridge->is_board_connected(0)) studio.station.scan();
  studio.station.board.wait_until_read();
}

// What they return depends on what the other threads have just done to the connection.
void send_commands(Studio& studio) {
  if (studio.has_engine()) {
    studio.send(command::set_frame_rates, {0x1478});
    studio.send(command::take_new_baseline);
    studio.send(command::get_frequency);
  } else {
    studio.send(TOUCH_COMMAND_CAPTURE_MASK, {0x0009, 0});
    studio.send_text("resetBaseline");
    studio.send_text("enableBaselineUpdate 1");
  }
}

void reset(Studio& studio) { studio.reset(); }

void disconnect_and_connect(Studio& studio) {
  EXPECT_EQ(studio.bridge->disconnect(0), VEXA_OK);
  studio.connect();
}

void unplug_and_connect(Studio& studio) {
  studio.replug();
  studio.connect();
}

// This is the thread sanitizer's test. The chores of a round are too few to fill an engine's ring,
// however slowly that is emptied.
TEST_P(EndToEnd, CommandsImportsResetsAndDisconnectsMayMeetWhileFramesFlow) {
  for (const standin::BoardModel& model : {plain_board, interrupt_board}) {
    Station station(GetParam(), model);
    Studio studio(station);
    studio.start();
    const auto record = studio.has_engine() ? studio.importable_record() : std::vector<uint32_t>();
    const auto import = [&] {
      if (!studio.has_engine()) return;
      EXPECT_EQ(studio.import(record), 0);
      EXPECT_EQ(studio.bridge->load_config(station.config_path.c_str()), 0);
    };

    for (const auto upset : {reset, disconnect_and_connect, unplug_and_connect}) {
      station.panel.place({standin::finger(5, 5).moving(0.3, 0.1)});
      const Chore importer(3, 10, import);
      const Chore scanner(40, 2, [&] { scan_if_powered(studio); });
      const Chore commander(10, 3, [&] { send_commands(studio); });
      upset(studio);
    }

    station.panel.lift();
    ASSERT_TRUE(station.board.wait_until_read());
    studio.reset();
    studio.take_baseline();
    EXPECT_TRUE(finds_a_finger(studio));
  }
}

}  // namespace
}  // namespace vexa::test
