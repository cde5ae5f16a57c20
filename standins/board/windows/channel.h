// On Windows an open device is a named pipe, so that Bridge's overlapped reads and writes, its
// completion routine and its cancellations are the system's own.
#pragma once

#include <windows.h>

#include "platform/windows/handle.h"
#include "standins/board/usb_device.h"

namespace vexa::standin {

struct Channel {
  std::shared_ptr<UsbDevice> device;
  platform::Handle board_end;
  HANDLE host_end = INVALID_HANDLE_VALUE;  // the host closes it
};

// The pipe has its board's end, and waits for the host to open the returned name.
std::string create_pipe(Channel& channel);

// Hands the board the report that the host has just written, which completes the write.
void carry_output(Channel& channel, size_t size);

}  // namespace vexa::standin
