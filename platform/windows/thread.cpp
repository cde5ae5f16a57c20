#include "platform/thread.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/handle.h"

namespace vexa::platform {
namespace {

// A system function of one argument, as an asynchronous procedure. The address comes from the
// system library itself: the name alone could yield an import thunk inside this module.
PAPCFUNC system_procedure(const char* name) {
  const FARPROC address = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
  return reinterpret_cast<PAPCFUNC>(reinterpret_cast<void (*)()>(address));
}

// Looked up at the load: a look-up takes the loader lock, and whoever starts a thread may hold a
// lock that an unloader is waiting for.
const PAPCFUNC set_event = system_procedure("SetEvent");
const PAPCFUNC exit_thread = system_procedure("ExitThread");

}  // namespace

ThreadId current_thread_id() { return GetCurrentThreadId(); }

// A thread needs the loader lock to begin and to exit, and a library is unloaded with that lock
// held. So start() waits for `alive`, and join() for `finished` instead of the thread's handle.
struct Thread::Native {
  std::function<void()> body;
  Handle thread;
  // Set by the thread itself, which may run before CreateThread returns.
  std::atomic<DWORD> id = 0;
  std::atomic<bool> begun = false;
  Handle alive = create_event();
  Handle finished = create_event();

  static DWORD WINAPI run(void* argument) {
    Native& self = *static_cast<Native*>(argument);
    self.id = GetCurrentThreadId();
    self.begun = true;
    SetEvent(self.alive.get());
    self.body();

    // This module may be unmapped the moment `finished` is set, so not even a return instruction
    // may follow. The system sets the event and ends the thread from inside the alertable sleep.
    QueueUserAPC(set_event, GetCurrentThread(), reinterpret_cast<ULONG_PTR>(self.finished.get()));
    QueueUserAPC(exit_thread, GetCurrentThread(), 0);
    for (;;) SleepEx(INFINITE, TRUE);
  }
};

Thread::Thread() = default;

Thread::~Thread() {
  if (join(last_wait_ms)) return;
  if (native_->id == GetCurrentThreadId()) {
    // The thread is destroying its own object, and still needs what it was started with.
    static_cast<void>(native_.release());
  } else if (!native_->begun) {
    // It is waiting for the loader lock, which ending it by force would leave broken. A procedure
    // that is queued now runs before the thread's first instruction in this module.
    QueueUserAPC(exit_thread, native_->thread.get(), 0);
  } else {
    TerminateThread(native_->thread.get(), 1);
    WaitForSingleObject(native_->thread.get(), last_wait_ms);
  }
}

bool Thread::start(std::function<void()> body, Priority priority) {
  if (native_) return false;
  native_ = std::make_unique<Native>();
  native_->body = std::move(body);
  native_->thread.reset(CreateThread(nullptr, 0, Native::run, native_.get(), 0, nullptr));
  if (!native_->thread) {
    native_.reset();
    return false;
  }
  if (priority == Priority::highest) {
    SetThreadPriority(native_->thread.get(), THREAD_PRIORITY_HIGHEST);
  }
  // Not for ever: the loader lock may be held by an unloader that is waiting for the caller.
  WaitForSingleObject(native_->alive.get(), last_wait_ms);
  return true;
}

bool Thread::join(uint32_t timeout_ms) {
  if (!native_) return true;
  if (native_->id == GetCurrentThreadId()) return false;
  if (WaitForSingleObject(native_->finished.get(), timeout_ms) != WAIT_OBJECT_0) return false;
  native_.reset();
  return true;
}

}  // namespace vexa::platform
