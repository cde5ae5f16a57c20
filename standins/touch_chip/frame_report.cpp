#include "standins/touch_chip/frame_report.h"

#include <stdexcept>

#include "standins/touch_chip/record_ids.h"

namespace vexa::standin {
namespace {

// Calls read(type, payload) for each entry. False if it or a length says that something is wrong.
template <typename Read>
bool read_entries(WireReader& reader, Read read) {
  while (reader.remaining() > 0) {
    const uint32_t type = reader.u32();
    const uint32_t length = reader.u32();
    WireReader payload(reader.bytes(length - 8));
    reader.skip(-length % 4);
    if (!reader.ok() || !read(type, payload) || !payload.ok()) return false;
  }
  return reader.ok();
}

bool read_header(WireReader& section, FrameReport& report) {
  size_t announced_touches = 0;
  const bool sound = read_entries(section, [&](uint32_t type, WireReader& payload) {
    if (type == record_id::geometry) {
      report.number = payload.u32();
      report.time_stamp_us = payload.u32();
    } else if (type == record_id::report_summary) {
      report.has_report = true;
      report.touches.clear();
      announced_touches = payload.u32();
      report.large_object = payload.u32() != 0;
    } else if (type == record_id::report_touch) {
      payload.array(std::span(&report.touches.emplace_back(), 1));
      return payload.remaining() == 0;
    }
    return true;
  });
  return sound && report.touches.size() == announced_touches;
}

bool read_stage(WireReader& record, CapturedStage& stage) {
  return read_entries(record, [&](uint32_t number, WireReader& payload) {
    const Bytes bytes = payload.bytes(payload.u32() - 4);
    Values& values = stage.blocks[number];
    values.resize(bytes.size() / 2);
    WireReader(bytes).array(std::span(values));
    return payload.remaining() < 4;
  });
}

bool read_capture_list(WireReader& section, FrameReport& report) {
  report.capture_size = static_cast<uint32_t>(section.remaining() + 8);
  report.stages.clear();
  report.state.reset();
  bool ended = false;
  const bool sound = read_entries(section, [&](uint32_t type, WireReader& payload) {
    ended = type == record_id::capture_end;
    if (type < record_id::search_status) {
      report.stages.push_back({type, {}});
      return read_stage(payload, report.stages.back());
    }
    if (ended) return true;
    CapturedState& state = report.state ? *report.state : report.state.emplace();
    if (type == record_id::search_status) {
      state = {payload.u32(), payload.u32(), payload.u16()};
    } else if (type == record_id::search_params) {
      const Bytes params = payload.rest();
      state.search_params.assign(params.begin(), params.end());
    } else {
      state.moisture = payload.u16();
    }
    return true;
  });
  return sound && ended;
}

}  // namespace

const Blocks& FrameReport::blocks(uint32_t stage) const {
  for (const CapturedStage& captured : stages) {
    if (captured.stage == stage) return captured.blocks;
  }
  throw std::out_of_range("the stage was not captured");
}

std::optional<FrameReport> parse_frame_report(Bytes packet) {
  WireReader head(packet);
  if (head.u16() != 0 || head.u16() != record_id::packet_id) return std::nullopt;
  const size_t length = 2 * head.u16();
  if (head.u32() != 0 || head.remaining() != length) return std::nullopt;
  const Bytes record = head.rest();

  WireReader reader(record);
  if (reader.u32() != record_id::record_tag || reader.skip(4).u32() != length) return std::nullopt;
  FrameReport report = {.record = {record.begin(), record.end()}};
  const bool sound = read_entries(reader, [&](uint32_t id, WireReader& section) {
    if (id == record_id::header_section) return read_header(section, report);
    return id != record_id::capture_section || read_capture_list(section, report);
  });
  return sound ? std::optional(report) : std::nullopt;
}

}  // namespace vexa::standin
