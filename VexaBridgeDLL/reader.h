// A slot's read thread, which keeps one read outstanding and runs the host's callbacks.
//
// A callback may stop or restart the very thread that it runs on, or keep it for longer than anyone
// will wait. So a thread owns a share of everything that it reads into, and is itself kept until it
// has ended.
#pragma once

#include <memory>
#include <vector>

#include "platform/thread.h"

namespace vexa::bridge {

struct DeviceSlot;
struct Input;

struct ReadThread {
  std::shared_ptr<Input> input;
  // The thread that this one replaces. It ends before this one reads, so reports keep their order.
  std::unique_ptr<ReadThread> predecessor;
  platform::Thread thread;
};

// Guarded by the slot's lock.
struct Reader {
  std::unique_ptr<ReadThread> current;
  std::vector<std::unique_ptr<ReadThread>> retired;  // stopped, but still inside a callback
};

void start_reader(DeviceSlot& slot, platform::Priority priority);
// From the start until the stop or the loss of the board; a restart does not show.
bool reader_runs(DeviceSlot& slot);
// Hands over to a thread of the highest priority, which reads reports_per_transfer reports at once.
// No report is lost. Does nothing unless the reader runs.
void restart_reader(DeviceSlot& slot);

// Tells the thread to end, without waiting, and takes it out of the slot. May return null.
std::unique_ptr<ReadThread> stop_reader(DeviceSlot& slot);
// Gives a stopped thread 1000 ms to end. The caller must not hold the slot's lock.
void retire_read_thread(DeviceSlot& slot, std::unique_ptr<ReadThread> thread);
// Stops the reader and leaves no thread of the slot behind.
void end_read_threads(DeviceSlot& slot);

}  // namespace vexa::bridge
