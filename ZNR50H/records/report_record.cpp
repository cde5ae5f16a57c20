/*
 * Puts a decoded record back together with the touch report at the end of its header section.
 * splice_record() splits the header payload from the other sections and works out each length
 * first, since a length stands before the content it covers. The size functions and the write
 * functions walk the same data separately, so a change to what one side counts or writes has to be
 * made on the other as well.
 */
#include "ZNR50H/records/report_record.h"

#include <algorithm>

namespace vexa::touch {
namespace {

// Fixed by the record size: 8 bytes of type and length, 4 of slot count, 4 slots × 8 bytes of
// position and 7 further words make the 72 of report_touch_size.
constexpr int reported_slots = 4;

void write_touch(WireWriter& out, const TouchOutput& output, int index) {
  out.u32(header_record::report_touch).u32(header_record::report_touch_size);
  out.i32(output.slot_count);
  for (int slot = 0; slot < reported_slots; ++slot) {
    const TouchEntry& position = output.slots[slot].entries[index];
    out.i32(position.x).i32(position.y);
  }
  // Positions come from all four slots at the same index, however many slot_count announces; the
  // remaining values come from slot 0 alone.
  const TouchEntry& touch = output.slots[0].entries[index];
  out.i32(touch.id).i32(touch.major_axis).i32(touch.minor_axis).i32(touch.orientation);
  out.i32(touch.shape_valid).i32(touch.weak_peak).i32(touch.amplitude);
}

// Two touches in slot 0 give 16 + 2 × 72 = 160 bytes.
size_t report_size(const TouchOutput& output) {
  return header_record::report_summary_size +
         output.slots[0].entry_count * header_record::report_touch_size;
}

void build_report_record(WireWriter& out, const TouchOutput& output) {
  const ReportSlot& first = output.slots[0];
  out.u32(header_record::report_summary).u32(header_record::report_summary_size);
  // The flag byte and three zeros fill one word, which brings the summary to its 16 bytes.
  out.i32(first.entry_count).u8(first.large_object).zeros(3);
  for (int index = 0; index < first.entry_count; ++index) write_touch(out, output, index);
}

void write_padded(WireWriter& out, Bytes bytes) {
  out.bytes(bytes).zeros(padded(bytes.size()) - bytes.size());
}

struct Sections {
  Bytes header_payload;
  Bytes others;
};

// A record that does not begin with a header section gets an empty one, to hold the report.
Sections split_header(Bytes sections) {
  WireReader reader(sections);
  if (reader.u32() != section::frame_header) return {{}, sections};
  // The decoder has refused lengths below 8, so this cannot wrap. The last section may lack its
  // padding, hence the limit below.
  const size_t length = padded(reader.u32() - section_header_size);
  return {reader.bytes(std::min(length, reader.remaining())), reader.rest()};
}

// Calls `write` for each section, with its padding. The decoder has checked their lengths.
template <typename Write>
void for_each_section(Bytes sections, Write write) {
  WireReader reader(sections);
  while (reader.remaining() > 0) {
    const size_t start = reader.position();
    const uint32_t id = reader.u32();
    const uint32_t length = reader.u32();
    const size_t body =
        length < section_header_size ? reader.remaining() : padded(length - section_header_size);
    reader.skip(std::min(body, reader.remaining()));
    // The span includes the 8 header bytes, so a section can be copied as it stands.
    write(id, sections.subspan(start, reader.position() - start));
  }
}

// The other sections, without the capture lists of earlier frames: their state has been read,
// and a host is not to take them for this frame's.
void write_other_sections(WireWriter& out, Bytes others) {
  for_each_section(others, [&](uint32_t id, Bytes section) {
    if (id != section::capture_list) write_padded(out, section);
  });
}

size_t other_sections_size(Bytes others) {
  size_t size = 0;
  for_each_section(others, [&](uint32_t id, Bytes section) {
    if (id != section::capture_list) size += padded(section.size());
  });
  return size;
}

}  // namespace

void splice_record(WireWriter& out, const FrameDescriptor& frame, const TouchOutput& output,
                   Bytes capture_list) {
  const Sections sections = split_header(frame.sections);
  // With 24 bytes of header payload and one touch: 8 + 24 + (16 + 72) = 120.
  const size_t header_size =
      section_header_size + padded(sections.header_payload.size()) + report_size(output);
  const size_t size = record_header_size + header_size + other_sections_size(sections.others);
  // Decided before the total length is written, because that length counts the list.
  if (size + capture_list.size() > out.remaining()) capture_list = {};

  out.u32(frame_record_tag).u32(frame.frame_word).u32(size + capture_list.size());
  out.u32(section::frame_header).u32(header_size);
  write_padded(out, sections.header_payload);
  build_report_record(out, output);
  write_other_sections(out, sections.others);
  out.bytes(capture_list);
}

}  // namespace vexa::touch
