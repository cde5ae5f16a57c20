#include "ZNR50H/runtime/library.h"

#include <new>

#include "ZNR50H/config/config_file.h"

namespace vexa::touch {
namespace {

constexpr uint32_t poll_interval_ms = 100;
constexpr uint32_t worker_stop_ms = 5000;
constexpr uint16_t frame_packet_id = 0x0800;

using PacketBuffer = std::array<uint8_t, max_packet_size>;

// Processes the oldest queued frame into `record`. False if there is none for this worker.
bool process_next_frame(Library& library, const Worker& worker, WireWriter& record) {
  const platform::Guard guard(library.processing_lock);
  if (worker.dismissed) return false;
  PacketBuffer buffer;
  const std::optional<Bytes> queued = library.ring.take(buffer);
  if (!queued) return false;
  apply_capture_mask(*library.processing.context, library.capture_mask);
  process_queued_frame(library.processing, *queued, record);
  return true;
}

void send_frame(HostCallbacks& host, PacketBuffer& packet, size_t record_size) {
  WireWriter(packet).u16(0).u16(frame_packet_id).u16(record_size / 2).u32(0);
  try {
    host.send(Bytes(packet).first(packet_head_size + record_size));
  } catch (...) {
    // The host's callback threw. That costs it this frame, not the worker.
  }
}

void drain_ring(Library& library, const Worker& worker) {
  PacketBuffer packet;
  for (;;) {
    WireWriter record(MutableBytes(packet).subspan(packet_head_size));
    if (!process_next_frame(library, worker, record)) return;
    if (record.ok()) send_frame(library.host, packet, record.position());
  }
}

void worker_thread(Library& library, const Worker& worker) {
  while (!worker.stop) {
    library.ring.wait(poll_interval_ms);
    drain_ring(library, worker);
  }
  drain_ring(library, worker);
}

bool create_context(Library& library) {
  const platform::Guard guard(library.processing_lock);
  Processing& processing = library.processing;
  processing.context = init_processing(library.configuration.main, processing.lasting);
  return processing.context != nullptr;
}

bool start_worker(Library& library) {
  library.late_workers.reserve(library.late_workers.size() + 1);  // so that stopping cannot fail
  library.worker = std::make_unique<Worker>();
  library.ring.open();
  Worker& worker = *library.worker;
  if (worker.thread.start([&library, &worker] { worker_thread(library, worker); })) return true;
  library.ring.close();
  return false;
}

// A worker that does not end is inside the host's callback, and may even be the caller. It holds
// nothing but its own stack there, so it can be left to end when the callback returns.
void stop_worker(Library& library) {
  Worker& worker = *library.worker;
  worker.stop = true;
  library.ring.wake();
  if (!worker.thread.join(worker_stop_ms)) {
    const platform::Guard guard(library.processing_lock);
    worker.dismissed = true;
    library.late_workers.push_back(std::move(library.worker));
  }
  library.worker.reset();
}

}  // namespace

InitError init_library(Library& library, const char* config_path) {
  InitError step = InitError::configuration;
  try {
    if (!load_touch_config_file(config_path, library.configuration)) return step;
    step = InitError::processing;
    if (!create_context(library)) return step;
    step = InitError::frame_queue;
    return start_worker(library) ? InitError::none : step;
  } catch (const std::bad_alloc&) {
    return step;
  }
}

void shutdown_library(Library& library) {
  library.ring.close();
  if (library.worker) stop_worker(library);
  std::erase_if(library.late_workers, [](const auto& late) { return late->thread.join(0); });

  const platform::Guard guard(library.processing_lock);
  destroy_touch_context(library.processing.context);
}

}  // namespace vexa::touch
