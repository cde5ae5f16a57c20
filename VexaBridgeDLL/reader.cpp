#include "VexaBridgeDLL/reader.h"

#include <algorithm>
#include <atomic>

#include "VexaBridgeDLL/inbound.h"
#include "VexaBridgeDLL/slot.h"
#include "platform/clock.h"

namespace vexa::bridge {

// The input of one opened board, handed from one read thread to the next.
struct Input {
  std::weak_ptr<platform::HidDevice> device;
  size_t report_length = 0;

  std::atomic<bool> stopped = false;
  std::atomic<uint32_t> turn = 0;  // the number of the thread that is to read
  std::atomic<platform::ThreadId> thread_id = 0;
  platform::Event handed_over;

  // The reading thread's own.
  std::vector<uint8_t> read_buffer;
  Assembly packet;
  Router router;
};

namespace {

using platform::Guard;

constexpr uint32_t thread_end_timeout_ms = 1000;
// Reads of a board that is gone fail at once.
constexpr uint32_t retry_pause_ms = 10;

bool on_read_thread(const Input& input) { return input.thread_id == platform::current_thread_id(); }

// Only a board that was ready counts as lost.
void on_short_read(DeviceSlot& slot, Input& input) {
  LogCallback log = nullptr;
  {
    const Guard guard(slot.lock);
    if (input.stopped || !advance_state(slot, SlotState::ready, SlotState::closed)) return;
    input.stopped = true;
    end_processing_modes(slot);
    log = slot.settings.on_log;
  }
  if (log) log("-1|USB lost connection||");
}

void on_read_complete(DeviceSlot& slot, Input& input, Bytes block) {
  if (block.size() < input.report_length) return on_short_read(slot, input);

  for (WireReader reports(block); reports.remaining() > 0 && !input.stopped;) {
    const Bytes report = reports.bytes(std::min(input.report_length, reports.remaining()));
    if (is_data_report(report)) {
      const std::optional<MutableBytes> packet = add_data_report(input.packet, report);
      if (packet) route_packet(slot, input.router, *packet);
    } else if (report.size() == input.report_length) {
      slot.reply.deliver(report);
    }
  }
}

// The device is held for the read alone, so a callback that disconnects really closes it.
std::optional<size_t> read_block(Input& input) {
  const std::shared_ptr<platform::HidDevice> device = input.device.lock();
  return device ? device->read(input.read_buffer) : std::nullopt;
}

void read_once(DeviceSlot& slot, Input& input, size_t read_length) {
  input.read_buffer.resize(read_length);
  const std::optional<size_t> size = read_block(input);
  if (!size) return;
  on_read_complete(slot, input, Bytes(input.read_buffer).first(std::min(*size, read_length)));
  if (*size == 0 && !input.stopped) platform::sleep_ms(retry_pause_ms);
}

void read_thread(DeviceSlot& slot, ReadThread& self, uint32_t turn, size_t read_length) {
  Input& input = *self.input;
  if (self.predecessor) {
    self.predecessor->thread.join();
    self.predecessor.reset();
    input.handed_over.set();
  }
  input.thread_id = platform::current_thread_id();
  while (!input.stopped && input.turn <= turn) {
    try {
      read_once(slot, input, read_length);
    } catch (...) {
      // No memory, or a callback that threw: the block is lost, the connection is not.
      platform::sleep_ms(retry_pause_ms);
    }
  }
  input.thread_id = 0;
}

// Puts a new thread in the slot, unless the system has none to give. The caller holds the lock.
bool launch(DeviceSlot& slot, const std::shared_ptr<Input>& input, size_t reports_per_read,
            platform::Priority priority) {
  auto next = std::make_unique<ReadThread>();
  next->input = input;
  const uint32_t turn = input->turn + 1;
  const size_t read_length = input->report_length * reports_per_read;
  std::function<void()> body = [&slot, &self = *next, turn, read_length] {
    read_thread(slot, self, turn, read_length);
  };

  next->predecessor = std::move(slot.reader.current);
  if (!next->thread.start(std::move(body), priority)) {
    slot.reader.current = std::move(next->predecessor);
    return false;
  }
  input->turn = turn;
  slot.reader.current = std::move(next);
  return true;
}

}  // namespace

void start_reader(DeviceSlot& slot, platform::Priority priority) {
  const Guard guard(slot.lock);
  if (!slot.link.device) return;
  const auto input = std::make_shared<Input>();
  input->device = slot.link.device;
  input->report_length = slot.link.report_length;
  launch(slot, input, 1, priority);
}

bool reader_runs(DeviceSlot& slot) {
  const Guard guard(slot.lock);
  return slot.reader.current && !slot.reader.current->input->stopped;
}

void restart_reader(DeviceSlot& slot) {
  std::shared_ptr<Input> input;
  {
    const Guard guard(slot.lock);
    if (!reader_runs(slot)) return;
    input = slot.reader.current->input;
    input->handed_over.reset();
    if (!launch(slot, input, slot.reports_per_transfer, platform::Priority::highest)) return;
    slot.link.device->interrupt_read();
  }
  if (!on_read_thread(*input)) input->handed_over.wait(thread_end_timeout_ms);
}

std::unique_ptr<ReadThread> stop_reader(DeviceSlot& slot) {
  const Guard guard(slot.lock);
  if (slot.reader.current) {
    slot.reader.current->input->stopped = true;
    slot.link.device->interrupt_read();
  }
  return std::move(slot.reader.current);
}

void retire_read_thread(DeviceSlot& slot, std::unique_ptr<ReadThread> thread) {
  if (thread && !on_read_thread(*thread->input)) thread->thread.join(thread_end_timeout_ms);
  const Guard guard(slot.lock);
  if (thread) slot.reader.retired.push_back(std::move(thread));
  std::erase_if(slot.reader.retired, [](const auto& retired) { return retired->thread.join(0); });
}

void end_read_threads(DeviceSlot& slot) {
  retire_read_thread(slot, stop_reader(slot));
  std::vector<std::unique_ptr<ReadThread>> stragglers;  // each gets its last wait as it goes
  const Guard guard(slot.lock);
  stragglers.swap(slot.reader.retired);
}

}  // namespace vexa::bridge
