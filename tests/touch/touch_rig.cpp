/*
 * Compiles a sample configuration into a file, starts the loaded touch library with it and hands
 * it frames and commands through its exports. What the library sends comes in through a plain
 * callback, which finds the rig by a global pointer and sorts each packet under the lock into
 * frames or replies. A frame sets an event, and take_packet waits on it until the queue has
 * something to take, so process() puts one frame in and takes the next one out.
 */
#include "tests/touch/touch_rig.h"

#include "platform/process.h"
#include "standins/files.h"
#include "standins/touch_chip/config_writer.h"
#include "standins/touch_chip/record_ids.h"
#include "tests/require.h"

namespace vexa::test {

using namespace standin;

namespace {

constexpr uint32_t patience_ms = 60'000;

TouchRig* current_rig = nullptr;

}  // namespace

TouchRig::TouchRig(const std::string& library) : module_(library + ".dll") {
  require(module_.bind(touch_init, "TouchInit") && module_.bind(add_frame, "TouchAddFrame") &&
              module_.bind(touch_command, "TouchCommand"),
          "cannot load the touch library");
  current_rig = this;
}

TouchRig::~TouchRig() {
  // Unloads the library while current_rig and the queues still exist, since its callbacks use
  // both. Being declared before them, module_ would otherwise be destroyed after the queues and
  // the lock.
  module_ = {};
  current_rig = nullptr;
}

int TouchRig::init(const std::string& changes, TouchSendCallback send) {
  return init_with_file(compile_touch_config(sample_touch_source() + changes), send);
}

int TouchRig::init_with_file(const ByteString& file, TouchSendCallback send) {
  const std::string path = platform::host_directory() + "touch_rig.cfg";
  write_bytes(path, file);
  return touch_init(0, send, log_callback, path.c_str());
}

void TouchRig::start(const std::string& changes) {
  require(init(changes) == TOUCH_OK, "TouchInit failed");
}

// The queue decides, not the event: a signal left over from a frame already taken only leads to
// another wait.
ByteString TouchRig::take_packet() {
  while (waiting_frames() == 0) require(frame_came_.wait(patience_ms), "no frame came back");
  const platform::Guard guard(lock_);
  ByteString packet = std::move(frames_.front());
  frames_.pop_front();
  return packet;
}

FrameReport TouchRig::take_report() {
  std::optional<FrameReport> report = parse_frame_report(take_packet());
  require(report.has_value(), "a malformed frame came back");
  return std::move(*report);
}

FrameReport TouchRig::process(const ByteString& packet) {
  require(add(packet) == TOUCH_OK, "the frame was refused");
  return take_report();
}

int TouchRig::send_command(const ByteString& packet) {
  return touch_command(packet.data(), static_cast<int>(packet.size()));
}

int TouchRig::text_command(const std::string& text) {
  return send_command(joined({words({TOUCH_COMMAND_TEXT}), {text.begin(), text.end()}, {0}}));
}

void TouchRig::capture(uint32_t mask) {
  require(send_command(words({TOUCH_COMMAND_CAPTURE_MASK, mask})) == TOUCH_OK,
          "the capture mask was refused");
}

size_t TouchRig::waiting_frames() const {
  const platform::Guard guard(lock_);
  return frames_.size();
}

std::vector<ByteString> TouchRig::replies() const {
  const platform::Guard guard(lock_);
  return replies_;
}

std::vector<std::string> TouchRig::log_lines() const {
  const platform::Guard guard(lock_);
  return log_lines_;
}

int VEXA_CALL TouchRig::send_callback(int, const uint8_t* packet, int length) {
  TouchRig& rig = *current_rig;
  const Bytes bytes(packet, length);
  {
    const platform::Guard guard(rig.lock_);
    if (WireReader(bytes).skip(2).u16() == record_id::packet_id) {
      rig.frames_.emplace_back(bytes.begin(), bytes.end());
      rig.frame_came_.set();
    } else {
      rig.replies_.emplace_back(bytes.begin(), bytes.end());
    }
  }
  // Runs after the guard's scope has ended, so that on_packet can call replies() or
  // waiting_frames(), which take the same lock.
  if (rig.on_packet) rig.on_packet(bytes);
  return 0;
}

void VEXA_CALL TouchRig::log_callback(const char* line) {
  const platform::Guard guard(current_rig->lock_);
  current_rig->log_lines_.emplace_back(line);
}

}  // namespace vexa::test
