/*
 * Builds a list of diagnostic records in a buffer of fixed size. begin_capture() writes the list
 * header, capture_stage() and capture_state() append records, and end_capture() fills what is
 * left, after which captured_bytes() yields the whole buffer. The shared write position ties them
 * together: at 0 no capture is under way, and the appending calls store nothing.
 */
#include "ZNR50H/records/capture.h"

#include <cstring>

#include "ZNR50H/records/record_format.h"

namespace vexa::touch {
namespace {

constexpr int max_stage_records = 2;
constexpr size_t stage_allowance = 165;  // bytes for the headers of a stage record
constexpr size_t list_allowance = 72;    // and for those of the list, with its state records
constexpr size_t trailer_size = 56;      // the three state records and the end

// Must agree with what write_capture_record() writes, including nothing for an empty payload,
// because capture_stage() puts the sum in the header before it writes the blocks.
size_t block_size(size_t payload_size) {
  return payload_size == 0 ? 0 : section_header_size + inner_length_size + padded(payload_size);
}

// The outer length covers header and padding, the inner one leaves the padding out. Returns the
// payload's place in the buffer, so that the caller can still change it there.
MutableBytes write_capture_record(WireWriter& out, uint32_t number, Bytes payload) {
  if (payload.empty()) return {};
  out.u32(number).u32(block_size(payload.size())).u32(inner_length_size + payload.size());
  const MutableBytes written = out.reserve(payload.size());
  std::memcpy(written.data(), payload.data(), written.size());
  out.zeros(padded(payload.size()) - payload.size());
  return written;
}

// Expects an even number of bytes. The shift rounds down, so 7 becomes 3 and -7 becomes -4.
// Copying through a local value avoids any demand on alignment.
void halve_samples(MutableBytes samples) {
  for (size_t offset = 0; offset < samples.size(); offset += sizeof(int16_t)) {
    int16_t value;
    std::memcpy(&value, &samples[offset], sizeof value);
    value >>= 1;
    std::memcpy(&samples[offset], &value, sizeof value);
  }
}

// Does not move the list's position; whoever appends a record must add its size.
WireWriter writer_at_end(CaptureList& list) {
  return WireWriter(MutableBytes(list.buffer).subspan(list.position));
}

}  // namespace

// Room for the baseline with its extra rows, and for one other stage.
size_t capture_buffer_size(const TouchLibConfig& config) {
  const int extra_rows = config.frame.extra_rows;
  const size_t values = config.channels.count * (extra_rows + 2) + config.raw_values() +
                        (config.column_profile.used ? config.columns() : 0) +
                        (config.row_profile.used ? config.rows() : 0);
  // Two bytes a value, cut to a multiple of 4: 100 values give 365, and so 364.
  const auto stage_size = [](size_t count) { return (2 * count + stage_allowance) / 4 * 4; };
  return stage_size(values) + stage_size(values - config.columns() * extra_rows) + list_allowance;
}

void drop_capture(CaptureList& list) { list.position = 0; }

void begin_capture(CaptureList& list) {
  list.position =
      WireWriter(list.buffer).u32(section::capture_list).u32(list.buffer.size()).position();
  list.stage_count = 0;
}

bool wants_stage(const CaptureList& list, CaptureStage stage) {
  return list.position != 0 && (list.mask & static_cast<uint32_t>(stage)) != 0 &&
         list.stage_count < max_stage_records;
}

void capture_stage(CaptureList& list, CaptureStage stage, const StageBlocks& blocks) {
  if (!wants_stage(list, stage)) return;

  // The extra blocks are as long as the chip makes them, so they are the first to give way.
  const size_t room = list.buffer.size() - trailer_size - list.position;
  size_t size = section_header_size;
  for (const auto values :
       {blocks.image, blocks.column_profile, blocks.row_profile, blocks.channels}) {
    size += block_size(values.size_bytes());
  }
  // The stage is left out whole and does not count toward the limit.
  if (size > room) return;
  std::array<Bytes, 3> extras = blocks.extras;
  for (Bytes& extra : extras) {
    // A dropped extra adds nothing to the size, so a smaller one after it may still fit.
    if (size + block_size(extra.size()) > room) extra = {};
    size += block_size(extra.size());
  }

  WireWriter out = writer_at_end(list);
  out.u32(static_cast<uint32_t>(stage)).u32(size);
  write_capture_record(out, block::column_profile, wire_bytes(blocks.column_profile));
  write_capture_record(out, block::row_profile, wire_bytes(blocks.row_profile));
  write_capture_record(out, block::self_channels, wire_bytes(blocks.channels));
  for (size_t i = 0; i < extras.size(); ++i) write_capture_record(out, block::extras[i], extras[i]);
  const MutableBytes image = write_capture_record(out, block::image, wire_bytes(blocks.image));
  // Halves the copy in the buffer; the caller's image keeps its values.
  if (stage == CaptureStage::baseline) halve_samples(image);

  list.position += size;
  ++list.stage_count;
}

// The record is zeroed and counted before the caller fills it, so whatever the caller does not
// write stays zero. The returned writer covers the payload alone.
WireWriter capture_state(CaptureList& list, uint32_t type, size_t payload_size) {
  if (list.position == 0) return WireWriter({});
  WireWriter out = writer_at_end(list);
  out.u32(type).u32(section_header_size + payload_size).zeros(payload_size);
  list.position += out.position();
  return WireWriter(out.seek(section_header_size).reserve(payload_size));
}

// The end record takes up all the remaining bytes, which makes the list as long as its header
// says. The position stays put, so a record appended afterwards would overwrite it.
void end_capture(CaptureList& list) {
  if (list.position == 0) return;
  WireWriter out = writer_at_end(list);
  const size_t rest = out.remaining();
  out.u32(data_record::capture_end).u32(rest).zeros(rest - section_header_size);
}

Bytes captured_bytes(const CaptureList& list) {
  return list.position == 0 ? Bytes() : Bytes(list.buffer);
}

}  // namespace vexa::touch
