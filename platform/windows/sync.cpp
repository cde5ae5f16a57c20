#include "platform/sync.h"

#include <windows.h>

#include "platform/windows/handle.h"

namespace vexa::platform {

static_assert(wait_forever == INFINITE);

struct Lock::Native {
  CRITICAL_SECTION section;
};

Lock::Lock() : native_(std::make_unique<Native>()) { InitializeCriticalSection(&native_->section); }
Lock::~Lock() { DeleteCriticalSection(&native_->section); }

void Lock::lock() { EnterCriticalSection(&native_->section); }
bool Lock::try_lock() { return TryEnterCriticalSection(&native_->section); }
void Lock::unlock() { LeaveCriticalSection(&native_->section); }

struct Event::Native {
  Handle event = create_event();
};

Event::Event() : native_(std::make_unique<Native>()) {}
Event::~Event() = default;

void Event::set() { SetEvent(native_->event.get()); }
void Event::reset() { ResetEvent(native_->event.get()); }

bool Event::wait(uint32_t timeout_ms) {
  return WaitForSingleObject(native_->event.get(), timeout_ms) == WAIT_OBJECT_0;
}

}  // namespace vexa::platform
