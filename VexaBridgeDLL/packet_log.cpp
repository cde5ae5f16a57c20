#include "VexaBridgeDLL/packet_log.h"

#include <array>
#include <cstdio>
#include <vector>

#include "VexaBridgeDLL/reassembly.h"

namespace vexa::bridge {
namespace {

constexpr size_t max_title_size = 64;
constexpr size_t characters_per_byte = 3;

constexpr size_t line_size(size_t packet_size) {
  return max_title_size + characters_per_byte * packet_size;
}

char* write_hex(char* out, Bytes bytes) {
  constexpr char digits[] = "0123456789ABCDEF";
  for (const uint8_t byte : bytes) {
    *out++ = digits[byte >> 4];
    *out++ = digits[byte & 0x0F];
    *out++ = ' ';
  }
  return out;
}

void log_packet(LogCallback log, const char* direction, const char* remark, Bytes head,
                Bytes rest) {
  const size_t size = head.size() + rest.size();
  // Nothing that the chip sends needs the heap.
  std::array<char, line_size(max_packet_size)> usual;
  std::vector<char> oversized(size > max_packet_size ? line_size(size) : 0);
  char* const line = oversized.empty() ? usual.data() : oversized.data();

  const int title_size = std::snprintf(line, max_title_size, "Data|Tessell|%s(%d bytes)%s|",
                                       direction, static_cast<int>(size), remark);
  *write_hex(write_hex(line + title_size, head), rest) = '\0';
  log(line);
}

}  // namespace

void log_sent_packet(LogCallback log, Bytes packet, bool failed) {
  if (log) log_packet(log, "Tx", failed ? " Fail" : "", {}, packet);
}

void log_received_packet(LogCallback log, Bytes packet) {
  if (!log) return;
  WireReader reader(packet);
  const uint16_t id = reader.u16();
  const uint16_t length = reader.u16();
  if (!reader.ok()) return log_packet(log, "Rx", "", {}, packet);

  std::array<uint8_t, 4> head;
  log_packet(log, "Rx", "", WireWriter(head).u16(id).u16(length >> 1).written(), reader.rest());
}

}  // namespace vexa::bridge
