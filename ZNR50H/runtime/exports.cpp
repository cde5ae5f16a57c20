// The exported functions. include/vexa/touch.h is their manual.
#include "ZNR50H/runtime/library.h"
#include "ZNR50H/runtime/text_command.h"
#include "common/format.h"
#include "common/guarded.h"
#include "platform/library.h"
#include "vexa/touch.h"

namespace vexa::touch {
namespace {

constexpr size_t command_head_size = 4;  // of a TouchCommandPacket

platform::LibraryState<Library> library;

// Stops the library as well as starting it: the old state is shut down before the arguments are
// looked at, so a refused call also leaves the library stopped.
int initialise(TouchSendCallback send, TouchLogCallback log, const char* config_path) {
  InitError error = InitError::none;
  {
    const platform::Guard guard(library->lifecycle_lock);
    // The callbacks stay: a stopped library still answers a text command.
    shutdown_library(*library);
    if (!send || !log || !config_path) return TOUCH_REFUSED;
    library->host.set(send, log);
    error = init_library(*library, config_path);
  }
  // The guard's block has ended here, so the host's log callback for this message does not run
  // under lifecycle_lock.
  if (error == InitError::none) return TOUCH_OK;
  library->host.log_touch_error(
      format_text("Failed to initialize touch library: error code[%d]", static_cast<int>(error)));
  return TOUCH_INIT_FAILED;
}

// The id takes the first two bytes and the payload starts at byte 4; the two bytes between are not
// looked at. A text may have various lengths, but a capture mask is exactly one word, which makes
// a packet of 8 bytes.
bool run_command(Bytes packet) {
  WireReader reader(packet);
  const uint16_t id = reader.u16();
  const Bytes payload = reader.seek(command_head_size).rest();
  if (id == TOUCH_COMMAND_TEXT) return handle_text_command(*library, payload);
  if (id != TOUCH_COMMAND_CAPTURE_MASK || payload.size() != sizeof(uint32_t)) return false;
  library->capture_mask = WireReader(payload).u32();
  return true;
}

}  // namespace
}  // namespace vexa::touch

using namespace vexa;
using namespace vexa::touch;

void vexa::on_library_load() { library.create(); }

void vexa::on_library_unload() {
  // Null arguments shut the library down and start nothing. This has to come before the callbacks
  // are forgotten and the state is destroyed.
  initialise(nullptr, nullptr, nullptr);
  library->host.forget();
  library.destroy();
}

int VEXA_CALL TouchInit(int /*mode*/, TouchSendCallback send, TouchLogCallback log,
                        const char* config_path) {
  return guarded(TOUCH_INIT_FAILED, [&] { return initialise(send, log, config_path); });
}

int VEXA_CALL TouchAddFrame(void* packet, int length) {
  // A negative length has to be refused before the span is built, where it would turn into a huge
  // unsigned size.
  if (!packet || length < 0) return TOUCH_REFUSED;
  const MutableBytes bytes(static_cast<uint8_t*>(packet), length);
  return guarded(TOUCH_REFUSED,
                 [&] { return library->ring.enqueue_frame(bytes) ? TOUCH_OK : TOUCH_REFUSED; });
}

int VEXA_CALL TouchCommand(const void* packet, int length) {
  const Bytes bytes = caller_span(static_cast<const uint8_t*>(packet), length);
  return guarded(TOUCH_REFUSED, [&] { return run_command(bytes) ? TOUCH_OK : TOUCH_REFUSED; });
}
