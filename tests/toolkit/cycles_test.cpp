// A tuning application stays open for days, and loads the toolkit again and again.
#include "platform/clock.h"
#include "tests/toolkit/studio_test.h"
#include "tests/toolkit/usage.h"

namespace vexa::test {
namespace {

// Freed blocks that the allocator keeps at hand count as in use. The address sanitizer is exact.
constexpr int64_t heap_tolerance = 64 * 1024;
// The threads library of the Windows build gives a lock an event the first time that two threads
// meet at it, and keeps it as long as the lock. A lock of the host's that first meets contention
// during the measured cycles leaves one such event; a leak leaves one or more in every cycle.
constexpr int handle_tolerance = 2;

void run_cycle(const standin::ProcessingLibrary& library, const standin::BoardModel& model) {
  standin::Station station(library, model);
  {
    Studio studio(station);
    studio.start();
    studio.replug();
    studio.start();
    play(studio, {standin::finger(10.3, 7.6)}, 3);
    EXPECT_TRUE(shows(studio.touches(), station.panel.objects())) << library.name;
    station.scan();  // still on its way at the unload
  }
  EXPECT_EQ(station.board.open_handles(), 0u);
  for (const char* name : {"Bridge", library.name}) EXPECT_FALSE(is_loaded(name)) << name;
}

void run_cycles(int count) {
  const std::array boards{plain_board, hid_board, interrupt_board};
  for (int cycle = 0; cycle < count && !testing::Test::HasFailure(); ++cycle) {
    run_cycle(all_libraries[cycle % all_libraries.size()], boards[cycle % boards.size()]);
  }
}

// A thread that has been joined, and the handles that the system keeps for it, take the system a
// moment more to forget. A leak does not go away in five seconds.
Usage usage_within(const Usage& limit) {
  const auto within = [&](const Usage& usage) {
    return usage.threads <= limit.threads && usage.handles <= limit.handles;
  };
  for (int attempt = 0; attempt < 100 && !within(measure_usage()); ++attempt) {
    platform::sleep_ms(50);
  }
  return measure_usage();
}

TEST(Cycles, LoadConnectRunUnplugReconnectAndUnloadLeaveNothingBehind) {
  // The system sets some things up at their first use, and keeps them.
  run_cycles(all_libraries.size());
  const Usage before = measure_usage();
  run_cycles(VEXA_CYCLES);
  const Usage after =
      usage_within({.threads = before.threads, .handles = before.handles + handle_tolerance});
  EXPECT_LE(after.threads, before.threads);
  EXPECT_LE(after.handles, before.handles + handle_tolerance);
  EXPECT_LE(after.heap_bytes - before.heap_bytes, heap_tolerance);
}

}  // namespace
}  // namespace vexa::test
