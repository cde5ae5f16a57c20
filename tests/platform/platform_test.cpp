#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "tests/platform/probe.h"

namespace vexa::platform {
namespace {

TEST(Event, OneSetEndsOneWait) {
  Event event;
  EXPECT_FALSE(event.wait(0));
  event.set();
  event.set();
  EXPECT_TRUE(event.wait(0));
  EXPECT_FALSE(event.wait(0));
  event.set();
  event.reset();
  EXPECT_FALSE(event.wait(0));
}

TEST(Clock, TimeOutsSleepsAndBothClocksAgree) {
  const uint64_t start_ms = milliseconds();
  const int64_t start_ticks = performance_counter();
  EXPECT_FALSE(Event().wait(40));
  sleep_ms(40);
  const int64_t counted_ms = (performance_counter() - start_ticks) * 1000 / performance_frequency();
  EXPECT_GE(counted_ms, 60);
  EXPECT_LE(counted_ms, static_cast<int64_t>(milliseconds() - start_ms) + 1);
}

TEST(Lock, AdmitsItsHolderAgainAndNobodyElse) {
  Lock lock;
  const Guard outer(lock);
  const Guard inner(lock);
  bool taken = true;
  Thread thread;
  ASSERT_TRUE(thread.start([&] { taken = lock.try_lock(); }));
  ASSERT_TRUE(thread.join());
  EXPECT_FALSE(taken);
}

TEST(Thread, JoinTimesOutUntilTheBodyReturns) {
  Event release;
  ThreadId id = 0;
  Thread thread;
  const auto body = [&] {
    id = current_thread_id();
    release.wait();
  };
  ASSERT_TRUE(thread.start(body, Priority::highest));
  EXPECT_FALSE(thread.join(10));
  EXPECT_FALSE(thread.start(body));
  release.set();
  EXPECT_TRUE(thread.join(30000));
  EXPECT_FALSE(thread.started());
  EXPECT_NE(id, current_thread_id());
}

// A body that ends its own thread, as a host callback may, must not wait for itself.
TEST(Thread, ItsOwnBodyCannotJoinIt) {
  for (int run = 0; run < 20; ++run) {
    Thread thread;
    std::atomic<int> joined_itself = -1;
    ASSERT_TRUE(thread.start([&] { joined_itself = thread.join(); }));
    ASSERT_TRUE(thread.join(30000));
    ASSERT_EQ(joined_itself, 0);
  }
}

int unload_count = 0;

int start_probe(const Module& library, bool busy = false) {
  decltype(&Probe_Start) start;
  return library.bind(start, "Probe_Start") ? start([] { ++unload_count; }, busy) : -1;
}

TEST(Module, MissingLibrariesAndExportsAreEmpty) {
  void (*function)();
  EXPECT_FALSE(Module("Absent.dll"));
  EXPECT_FALSE(Module("ProbeA.dll").bind(function, "Absent"));
}

TEST(Module, LibrariesFromOneSourceShareNoState) {
  const Module a("ProbeA.dll");
  const Module b("ProbeB.dll");
  EXPECT_EQ(start_probe(a), 1);
  EXPECT_EQ(start_probe(a), 2);
  EXPECT_EQ(start_probe(b), 1);
}

TEST(Module, UnloadingStopsTheThreadPromptlyAndForgetsTheState) {
  unload_count = 0;
  for (int cycle = 1; cycle <= 50; ++cycle) {
    Module library("ProbeA.dll");
    ASSERT_EQ(start_probe(library, cycle % 2 == 0), 1);
    const uint64_t start_ms = milliseconds();
    library = {};
    ASSERT_LT(milliseconds() - start_ms, 1000u);
    ASSERT_EQ(unload_count, cycle);
  }
}

TEST(Module, UnloadingOutlivesAThreadThatIsOnlyStarting) {
  unload_count = 0;
  Module library("ProbeA.dll");
  decltype(&Probe_StartLate) start_late = nullptr;
  ASSERT_TRUE(library.bind(start_late, "Probe_StartLate"));
  ASSERT_EQ(start_probe(library, false), 1);
  start_late();
  library = {};
  EXPECT_EQ(unload_count, 1);

  library = Module("ProbeA.dll");
  EXPECT_EQ(start_probe(library, false), 1);
}

TEST(File, ReplacementIsWholeOrNotAtAll) {
  const std::string path = host_directory() + "replaced.bin";
  const std::vector<uint8_t> first(10000, '\n');
  const std::vector<uint8_t> second{0x1A, 0, '\r'};
  std::vector<uint8_t> contents;
  std::filesystem::remove(staging_path(path));
  ASSERT_EQ(replace_file(path, first), FileResult::ok);

  std::filesystem::create_directory(staging_path(path));
  EXPECT_EQ(replace_file(path, second), FileResult::cannot_open);
  EXPECT_EQ(read_file(path, contents), FileResult::ok);
  EXPECT_EQ(contents, first);
  EXPECT_EQ(read_file(path, contents, 5000), FileResult::ok);
  EXPECT_EQ(contents.size(), 5000u);

  std::filesystem::remove(staging_path(path));
  EXPECT_EQ(replace_file(path, second), FileResult::ok);
  EXPECT_EQ(read_file(path, contents), FileResult::ok);
  EXPECT_EQ(contents, second);
  EXPECT_EQ(read_file(staging_path(path), contents), FileResult::cannot_open);
}

}  // namespace
}  // namespace vexa::platform
