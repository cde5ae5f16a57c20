#pragma once

#include <windows.h>

#include <memory>
#include <new>

namespace vexa::platform {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// Owns a kernel handle. Null means none; INVALID_HANDLE_VALUE is never stored.
using Handle = std::unique_ptr<void, HandleCloser>;

// An auto-reset event, not signalled.
inline Handle create_event() {
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!event) throw std::bad_alloc();
  return event;
}

}  // namespace vexa::platform
