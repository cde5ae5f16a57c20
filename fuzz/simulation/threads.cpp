// The clock and the threads.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "fuzz/simulation/fiber.h"
#include "fuzz/simulation/simulation.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace vexa::fuzz {
namespace {

// Runs threads as fibers, one at a time, on a simulated clock. A thread gives up its turn only in
// wait_until, which notes its condition and deadline in its Runner and switches to the next runner
// that can go on. Sleeping, joining and settling are built on that wait. When no thread can go on,
// the clock jumps to the earliest deadline, so waiting costs no real time.
constexpr uint64_t never = UINT64_MAX;
constexpr uint64_t start_time_ms = 1'000'000;

// Runs one thread after another, since a stack is slow to make.
struct Runner {
  Fiber fiber;
  std::function<void()> body;  // empty while it has no thread
  const std::function<bool()>* condition = nullptr;
  uint64_t deadline_ms = never;
};

struct Scheduler {
  std::deque<Runner> runners = std::deque<Runner>(1);  // the first is the fuzzer's own thread
  size_t running = 0;
  uint64_t now_ms = start_time_ms;
};

Scheduler& scheduler() {
  static Scheduler& instance = *new Scheduler;  // a finding may end the process on any stack
  return instance;
}

// A runner without a condition has not begun yet or is the one now running. The condition is
// called on the fiber of whichever thread asks, so it must not wait itself.
bool can_go_on(const Runner& runner) {
  return !runner.condition || runner.deadline_ms <= scheduler().now_ms || (*runner.condition)();
}

// The next in turn that can go on, once enough time has passed for there to be one.
size_t next_runner() {
  auto& [runners, running, now_ms] = scheduler();
  while (true) {
    uint64_t earliest_ms = never;
    // Of three runners with 1 running, the order is 2, 0, 1: the caller goes on only if no other
    // can.
    for (size_t ahead = 1; ahead <= runners.size(); ++ahead) {
      const size_t index = (running + ahead) % runners.size();
      if (can_go_on(runners[index])) return index;
      earliest_ms = std::min(earliest_ms, runners[index].deadline_ms);
    }
    if (earliest_ms == never) report_finding("every thread waits for ever");
    now_ms = earliest_ms;
  }
}

void run_threads() {
  // A deque keeps this reference valid when free_runner adds runners at its end.
  Runner& self = scheduler().runners[scheduler().running];
  while (true) {
    self.body();
    self.body = nullptr;
    wait_until([&] { return self.body != nullptr; });
  }
}

Runner& free_runner() {
  std::deque<Runner>& runners = scheduler().runners;
  const auto free = std::find_if(runners.begin() + 1, runners.end(),
                                 [](const Runner& runner) { return !runner.body; });
  return free != runners.end() ? *free : runners.emplace_back(Runner{Fiber(run_threads)});
}

}  // namespace

void report_finding(const char* what) {
  std::fprintf(stderr, "Finding: %s\n", what);
  std::abort();
}

bool wait_until(const std::function<bool()>& condition, uint32_t timeout_ms) {
  if (condition()) return true;
  if (timeout_ms == 0) return false;

  auto& [runners, running, now_ms] = scheduler();
  Runner& self = runners[running];
  // The caller's object outlives this pointer, which is cleared before the return.
  self.condition = &condition;
  self.deadline_ms = timeout_ms == platform::wait_forever ? never : now_ms + timeout_ms;
  running = next_runner();
  if (&runners[running] != &self) self.fiber.switch_to(runners[running].fiber);
  self.condition = nullptr;
  self.deadline_ms = never;
  // False here means that the deadline came first.
  return condition();
}

bool is_first_thread() { return scheduler().running == 0; }

// A thread with a deadline does not count as resting, so the clock moves past its sleep until it
// waits without one, or until this wait times out.
void settle(uint32_t timeout_ms) {
  const std::deque<Runner>& runners = scheduler().runners;
  const auto rests = [](const Runner& runner) {
    return runner.deadline_ms == never && !can_go_on(runner);
  };
  wait_until([&] { return std::all_of(runners.begin() + 1, runners.end(), rests); }, timeout_ms);
}

void reset_threads_and_clock() {
  for (const Runner& runner : scheduler().runners) {
    if (runner.body) report_finding("a thread has outlived its library");
  }
  scheduler().now_ms = start_time_ms;
}

}  // namespace vexa::fuzz

namespace vexa::platform {

uint64_t milliseconds() { return fuzz::scheduler().now_ms; }
int64_t performance_counter() { return static_cast<int64_t>(milliseconds()); }
int64_t performance_frequency() { return 1000; }

void sleep_ms(uint32_t duration_ms) {
  fuzz::wait_until([] { return false; }, duration_ms);
}

// Ids begin at 1, so a Native with id 0 has not had its first turn.
ThreadId current_thread_id() { return fuzz::scheduler().running + 1; }

struct Thread::Native {
  ThreadId id = 0;
  bool finished = false;
};

Thread::Thread() = default;

Thread::~Thread() {
  if (!join()) fuzz::report_finding("a thread destroys its own object");
}

// Only stores the body, which runs once the caller waits. A second start fails until a join has
// cleared native_.
bool Thread::start(std::function<void()> body, Priority) {
  if (native_) return false;
  native_ = std::make_unique<Native>();
  fuzz::free_runner().body = [&self = *native_, run = std::move(body)] {
    self.id = current_thread_id();
    run();
    self.finished = true;
  };
  return true;
}

bool Thread::join(uint32_t timeout_ms) {
  if (!native_) return true;
  // Asks finished first because ids are reused: a thread on runner 2 may join one that ended there
  // earlier, and both have id 3.
  if (!native_->finished && native_->id == current_thread_id()) return false;
  if (!fuzz::wait_until([this] { return native_->finished; }, timeout_ms)) return false;
  native_.reset();
  return true;
}

}  // namespace vexa::platform
