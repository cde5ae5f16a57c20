/*
 * Carries a channel over a named pipe: push() writes input at the board's end for the host to
 * read, and carry_output() reads what the host has written and passes it to the device.
 */
#include "standins/board/windows/channel.h"

#include <atomic>

#include "common/format.h"

namespace vexa::standin {
namespace {

// So large that sending never waits for the host.
constexpr DWORD input_capacity = 1 << 28;
// None, so that a write stays pending until the board takes it.
constexpr DWORD output_capacity = 0;

std::atomic<int> pipe_count = 0;

}  // namespace

std::string create_pipe(Channel& channel) {
  const std::string name =
      format_text("\\\\.\\pipe\\vexa-board-%lu-%d", GetCurrentProcessId(), pipe_count++);
  const HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                       input_capacity, output_capacity, 0, nullptr);
  // After a failure the name is still returned; no pipe answers to it, so opening it fails in
  // turn.
  if (pipe != INVALID_HANDLE_VALUE) channel.board_end.reset(pipe);
  return name;
}

void carry_output(Channel& channel, size_t size) {
  std::vector<uint8_t> report(size);
  DWORD count = 0;
  // Waits until the host has written, so the write must have been issued first.
  if (ReadFile(channel.board_end.get(), report.data(), static_cast<DWORD>(size), &count, nullptr)) {
    channel.device->write(channel, Bytes(report).first(count));
  }
}

void push(Channel& channel, Bytes input) {
  DWORD count = 0;
  WriteFile(channel.board_end.get(), input.data(), static_cast<DWORD>(input.size()), &count,
            nullptr);
}

bool is_empty(Channel& channel) {
  DWORD waiting = 0;
  // Peeks at the host's end without taking anything; if that fails, the count stays 0 and the
  // channel passes for empty.
  PeekNamedPipe(channel.host_end, nullptr, 0, nullptr, &waiting, nullptr);
  return waiting == 0;
}

void sever(Channel& channel) { DisconnectNamedPipe(channel.board_end.get()); }

}  // namespace vexa::standin
