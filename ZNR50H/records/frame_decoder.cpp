#include "ZNR50H/records/frame_decoder.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

// A FrameSection has the same framing, and so has an item inside a sub-record.
struct SubRecord {
  uint32_t type;
  uint32_t length;  // as written: with the header, without padding
  Bytes payload;    // with the padding
};

// Calls `decode` for each entry. False as soon as a length is impossible or `decode` says so.
template <typename Decode>
bool for_each_sub_record(Bytes bytes, Decode decode) {
  WireReader reader(bytes);
  while (reader.remaining() > 0) {
    const uint32_t type = reader.u32();
    const uint32_t length = reader.u32();
    if (length < section_header_size || length - section_header_size > reader.remaining()) {
      return false;
    }
    const size_t space = std::min(padded(length - section_header_size), reader.remaining());
    if (!decode(SubRecord{type, length, reader.bytes(space)})) return false;
  }
  return true;
}

// By type. Most of these are only checked.
constexpr uint32_t shortest_header_record[] = {24, 12, 16, 72, 16, 24, 16,
                                               16, 16, 16, 16, 16, 16, 16};
constexpr uint32_t shortest_scan_parameters = 40;
constexpr uint32_t shortest_frequency_entry = 16;

struct Decoder {
  FrameDescriptor frame;
  // In bytes, as the frame header announces them; 0 if it does not.
  uint64_t image_size = 0;
  std::array<uint64_t, 2> profile_sizes = {};
  bool has_data = false;
};

// Reads two dimensions. A size that no record could hold counts as not announced.
uint64_t read_size(WireReader& reader) {
  const uint64_t lines = reader.u32();
  const uint64_t values = lines * reader.u32();
  return values <= UINT16_MAX ? values * sizeof(int16_t) : 0;
}

// The size that the frame header announces for a block with this much space, or 0.
uint64_t announced_size(const Decoder& decoder, size_t space, uint64_t preferred_size) {
  if (preferred_size != 0 && preferred_size <= space) return preferred_size;
  for (const uint64_t size :
       {decoder.image_size, decoder.profile_sizes[0], decoder.profile_sizes[1]}) {
    if (padded(size) == space) return size;
  }
  return 0;
}

// An announced size can lengthen a block but not shorten it: it may be that of another block, which
// pads to the same space. Empty if the block cannot be read.
Bytes read_data_block(Decoder& decoder, Bytes payload, uint64_t preferred_size = 0) {
  WireReader reader(payload);
  const uint32_t inner_length = reader.u32();
  const Bytes space = reader.rest();
  if (inner_length <= inner_length_size || inner_length - inner_length_size > space.size()) {
    return {};
  }
  decoder.has_data = true;
  return space.first(std::max<uint64_t>(inner_length - inner_length_size,
                                        announced_size(decoder, space.size(), preferred_size)));
}

bool read_block_list(Decoder& decoder, Bytes list, BlockSet& set) {
  return for_each_sub_record(list, [&](const SubRecord& entry) {
    if (entry.type >= 1 && entry.type <= block::highest && set[entry.type].empty()) {
      set[entry.type] = read_data_block(decoder, entry.payload);
    }
    return true;
  });
}

// A set comes as a list of numbered blocks, or as its image alone.
enum class SetForm { single_block, block_list };

bool read_set(Decoder& decoder, Bytes payload, SetForm form, BlockSet& set) {
  if (form == SetForm::block_list) return read_block_list(decoder, payload, set);
  if (const Bytes image = read_data_block(decoder, payload); !image.empty()) {
    set[block::image] = image;
  }
  return true;
}

// Nothing uses such a set, but it makes the record one with data.
bool read_unused_set(Decoder& decoder, Bytes payload, SetForm form) {
  BlockSet unused;
  return read_set(decoder, payload, form, unused);
}

bool read_header_record(Decoder& decoder, const SubRecord& record) {
  if (record.type >= std::size(shortest_header_record)) return true;
  if (record.length < shortest_header_record[record.type]) return false;

  WireReader reader(record.payload);
  switch (record.type) {
    case header_record::geometry:
      decoder.frame.scan.frame_number = reader.u32();
      decoder.frame.scan.frame_time_us = reader.u32();
      decoder.image_size = read_size(reader);
      break;
    case header_record::self_geometry:
      for (uint64_t& size : decoder.profile_sizes) size = read_size(reader);
      break;
    case header_record::image:
      decoder.frame.header_image = read_data_block(decoder, record.payload, decoder.image_size);
      break;
  }
  return true;
}

bool read_scan_parameters(ScanInput& scan, const SubRecord& record) {
  if (record.length < shortest_scan_parameters) return false;
  constexpr size_t scan_rate_word = 1;
  constexpr size_t kind_word = 5;
  constexpr size_t frequency_word = 8;
  // The shortest record ends before the frequency index, which then reads as 0.
  WireReader reader(record.payload);
  const auto parameter = [&](size_t index) { return reader.seek(index * sizeof(uint32_t)).u32(); };
  scan.scan_rate = parameter(scan_rate_word);
  scan.kind = low16(parameter(kind_word));
  scan.frequency_index = low16(parameter(frequency_word));
  return true;
}

void read_frequency_item(FrequencyEntry& entry, const SubRecord& item) {
  constexpr uint32_t slot_item = 1;
  constexpr uint32_t longest_slot_item = 16;
  constexpr uint32_t c_item = 2;
  constexpr uint32_t shortest_c_item = 10;
  WireReader reader(item.payload);
  if (item.type == slot_item && item.length <= longest_slot_item) {
    const uint32_t slot = reader.u32();
    const FrequencyEntry::Slot values = {reader.u16(), reader.u16()};
    if (slot < entry.slots.size() && values.a != 0) entry.slots[slot] = values;
  } else if (item.type == c_item && item.length >= shortest_c_item) {
    entry.c = reader.u16();
  }
}

// An entry that makes no sense is ignored; it does not spoil the record.
bool read_frequency_entry(std::optional<FrequencyTable>& table, const SubRecord& record) {
  if (record.length < shortest_frequency_entry) return false;
  WireReader reader(record.payload);
  const uint32_t inner_length = reader.u32();
  const uint32_t index = reader.u32();
  if (inner_length < shortest_frequency_entry || padded(inner_length) != record.payload.size() ||
      index >= std::tuple_size_v<FrequencyTable>) {
    return true;
  }
  if (!table) table.emplace();
  FrequencyEntry& entry = (*table)[index];
  entry.present = true;
  for_each_sub_record(reader.rest(), [&](const SubRecord& item) {
    read_frequency_item(entry, item);
    return true;
  });
  return true;
}

bool read_scan_record(Decoder& decoder, const SubRecord& record, SetForm form) {
  FrameDescriptor& frame = decoder.frame;
  switch (record.type) {
    case scan_record::parameters: return read_scan_parameters(frame.scan, record);
    case scan_record::touch_image: return read_set(decoder, record.payload, form, frame.touch_set);
    case scan_record::noise_image: return read_set(decoder, record.payload, form, frame.noise_set);
    case scan_record::baseline: return read_set(decoder, record.payload, form, frame.baseline_set);
    case scan_record::fourth_set: return read_unused_set(decoder, record.payload, form);
    case scan_record::frequency_entry: return read_frequency_entry(frame.frequency_table, record);
    default: return true;
  }
}

bool read_data_record(Decoder& decoder, const SubRecord& record, SetForm form) {
  switch (record.type) {
    case data_record::blocks: return read_unused_set(decoder, record.payload, form);
    case data_record::search_status: decoder.frame.search_status = record.payload; break;
    case data_record::search_params: decoder.frame.search_params = record.payload; break;
    case data_record::moisture_flag: decoder.frame.moisture_flag = record.payload; break;
  }
  return true;
}

bool read_section(Decoder& decoder, const SubRecord& entry) {
  const auto read_records = [&](auto read, auto... form) {
    return for_each_sub_record(
        entry.payload, [&](const SubRecord& record) { return read(decoder, record, form...); });
  };
  switch (entry.type) {
    case section::frame_header: return read_records(read_header_record);
    case section::images: return read_records(read_scan_record, SetForm::single_block);
    case section::profiles: return read_records(read_scan_record, SetForm::block_list);
    case section::data: return read_records(read_data_record, SetForm::single_block);
    case section::capture_list: return read_records(read_data_record, SetForm::block_list);
    default: return true;
  }
}

// Leaves the reader behind the next record tag, which need not be aligned.
bool synchronise(WireReader& reader) {
  uint32_t window = reader.u32();
  while (reader.ok() && window != frame_record_tag) {
    window = window >> 8 | uint32_t{reader.u8()} << 24;
  }
  return reader.ok();
}

}  // namespace

std::optional<FrameDescriptor> decode_frame(Bytes bytes) {
  WireReader reader(bytes);
  while (synchronise(reader)) {
    Decoder decoder;
    decoder.frame.frame_word = reader.u32();
    const uint32_t length = reader.u32();
    if (length <= record_header_size || length - record_header_size > reader.remaining()) continue;

    // The length of a malformed record is not trusted either: the search goes on inside it.
    const Bytes sections = bytes.subspan(reader.position(), length - record_header_size);
    if (!for_each_sub_record(sections,
                             [&](const SubRecord& s) { return read_section(decoder, s); })) {
      continue;
    }
    decoder.frame.sections = sections;
    if (decoder.has_data) return decoder.frame;
    reader.skip(padded(sections.size()));
  }
  return std::nullopt;
}

}  // namespace vexa::touch
