// The library's one state object, its start and its end.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ZNR50H/runtime/frame_dispatch.h"
#include "ZNR50H/runtime/frame_ring.h"
#include "ZNR50H/runtime/host_callbacks.h"
#include "platform/thread.h"

namespace vexa::touch {

struct Worker {
  std::atomic<bool> stop = false;  // end once the ring is empty
  bool dismissed = false;          // take no further frame; under the processing lock
  platform::Thread thread;
};

// Locks are taken in the order in which they stand here.
struct Library {
  platform::Lock lifecycle_lock;
  ConfigContainer configuration = {};  // each file is decoded over the last

  // Held for one frame or one text command, and never during a callback.
  platform::Lock processing_lock;
  Processing processing;

  FrameRing ring;
  HostCallbacks host;
  std::atomic<uint32_t> capture_mask = default_capture_mask;

  // Under the lifecycle lock. Last, so that the threads end before anything that they use.
  std::unique_ptr<Worker> worker;
  std::vector<std::unique_ptr<Worker>> late_workers;  // dismissed while inside a callback
};

// The host sees these numbers in the log.
enum class InitError { none = 0, configuration = -1, processing = -2, frame_queue = -6 };

// The caller holds the lifecycle lock for both, and shuts down before it initialises.
InitError init_library(Library& library, const char* config_path);
void shutdown_library(Library& library);

}  // namespace vexa::touch
