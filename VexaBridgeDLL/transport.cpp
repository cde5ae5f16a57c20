#include "VexaBridgeDLL/transport.h"

#include <algorithm>
#include <vector>

namespace vexa::bridge {
namespace {

using platform::Guard;

constexpr uint8_t feature_report_id = 1;
constexpr uint8_t output_report_id = 2;
constexpr uint32_t write_timeout_ms = 1000;
constexpr uint32_t reply_timeout_ms = 1000;
constexpr size_t reply_status_offset = 3;
// Feature reports that add nothing to a reply, before the reply is given up.
constexpr int max_skipped_features = 64;

struct FeatureReply {
  uint8_t key = 0;  // 0: the board has nothing to deliver
  size_t total = 0;
  Bytes part;
  bool whole = false;  // the part lies inside its report
};

FeatureReply read_feature(platform::HidDevice& device, MutableBytes report) {
  std::fill(report.begin(), report.end(), uint8_t{0});
  report[0] = feature_report_id;
  if (!device.read_feature(report)) return {};

  WireReader reader(report);
  FeatureReply feature;
  feature.key = reader.seek(2).u8();
  feature.total = reader.u16_big_endian();
  feature.part = reader.bytes(reader.u8());
  feature.whole = reader.ok();
  return feature;
}

}  // namespace

BridgeCommandReport::BridgeCommandReport(uint8_t code, Bytes parameters)
    : bytes_{output_report_id, 0, code} {
  append(parameters);
}

BridgeCommandReport& BridgeCommandReport::append(Bytes data) {
  size_ = WireWriter(bytes_).seek(size_).bytes(data).position();
  return counted_as(static_cast<uint8_t>(size_));
}

BridgeCommandReport& BridgeCommandReport::counted_as(uint8_t count) {
  bytes_[1] = count;
  return *this;
}

size_t chunk_capacity(size_t report_length, size_t overhead) {
  return std::max(report_length, overhead + 1) - overhead;
}

int hid_write_report(DeviceSlot& slot, const BridgeCommandReport& command) {
  const Guard guard(slot.commons.write_lock);
  const Link link = current_link(slot);
  if (!link.device) return VEXA_NO_DEVICE;

  std::vector<uint8_t>& report = slot.commons.output_report;
  report.assign(link.report_length, 0);
  if (!WireWriter(report).bytes(command.bytes()).ok()) return VEXA_BAD_REPORT_LENGTH;
  return link.device->write(report, write_timeout_ms) ? VEXA_OK : VEXA_NO_ANSWER;
}

Answer hid_request(DeviceSlot& slot, const BridgeCommandReport& command, ReplyCode code) {
  const Guard guard(slot.reply.turn);
  slot.reply.expect(code);
  if (const int result = hid_write_report(slot, command); result != VEXA_OK) {
    slot.reply.cancel();
    return {result};
  }
  const std::optional<ReplyReport> reply = slot.reply.wait(reply_timeout_ms);
  return reply ? Answer{VEXA_OK, *reply} : Answer{VEXA_NO_ANSWER};
}

Answer hid_write_with_reply(DeviceSlot& slot, const BridgeCommandReport& command, ReplyCode code) {
  Answer answer = hid_request(slot, command, code);
  if (answer.reply[reply_status_offset] != 0) answer.result = VEXA_NO_ANSWER;
  return answer;
}

int hid_read_feature_reply(DeviceSlot& slot, uint8_t key, MutableBytes buffer) {
  const Link link = current_link(slot);
  if (!link.device) return VEXA_NO_DEVICE;
  if (buffer.empty()) return VEXA_BAD_BUFFER;

  std::vector<uint8_t> report(link.report_length);
  WireWriter gathered(buffer);
  size_t total = 0;
  int skipped = 0;
  do {
    const FeatureReply feature = read_feature(*link.device, report);
    if (feature.key == 0 || (feature.key == key && !feature.whole)) return VEXA_NO_FEATURE;
    if (feature.key != key || feature.part.empty()) {
      if (++skipped > max_skipped_features) return VEXA_NO_FEATURE;
      continue;  // to the test below: before the first part, the call ends with 0
    }
    total = feature.total;
    if (total > buffer.size()) return VEXA_BAD_BUFFER;
    gathered.bytes(feature.part.first(std::min(feature.part.size(), gathered.remaining())));
  } while (gathered.position() < total);
  return static_cast<int>(total);
}

}  // namespace vexa::bridge
