#include "tests/platform/probe.h"

#include <atomic>

#include "platform/library.h"
#include "platform/thread.h"

namespace vexa {
namespace {

struct Probe {
  platform::Lock lock;
  platform::Event wake;
  std::atomic<bool> stop = false;
  void (*unloaded)() = nullptr;
  std::atomic<bool> starts_late = false;
  platform::Thread late_thread;
  platform::Thread thread;
};

platform::LibraryState<Probe> probe;

void work(bool busy) {
  const platform::Guard guard(probe->lock);
  while (!probe->stop) {
    if (!busy) probe->wake.wait();
  }
  if (probe->starts_late) static_cast<void>(probe->late_thread.start([] {}));
}

}  // namespace

// The kind of object that a careless build would share between libraries and never unload.
inline int& call_count() {
  static int count = 0;
  return count;
}

void on_library_load() { probe.create(); }

void on_library_unload() {
  probe->stop = true;
  probe->wake.set();
  if (probe->thread.join(20'000) && probe->unloaded) {
    const platform::Guard guard(probe->lock);
    probe->unloaded();
  }
  probe.destroy();
}

}  // namespace vexa

int VEXA_CALL Probe_Start(void (*unloaded)(), int busy) {
  using vexa::probe;
  probe->unloaded = unloaded;
  if (!probe->thread.started() && !probe->thread.start([busy] { vexa::work(busy); })) return -1;
  return ++vexa::call_count();
}

void VEXA_CALL Probe_StartLate() { vexa::probe->starts_late = true; }
