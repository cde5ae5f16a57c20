#include "standins/board/board.h"

#include <algorithm>
#include <array>

#include "common/fixed_point.h"
#include "common/format.h"

namespace vexa::standin {
namespace {

using platform::Guard;

constexpr uint8_t data_code = 0xCA;
constexpr uint16_t status_id = 0x01A0;
constexpr size_t data_head_size = 5;
constexpr size_t part_head_size = 2;

UsbIdentity identity_of(const BoardModel& model) {
  UsbIdentity identity{.is_hid = model.path_b,
                       .instance_id = format_text("USB\\VID_%04X&PID_%04X\\%s", model.vendor_id,
                                                  model.product_id, model.serial_number.c_str()),
                       .attributes = {model.vendor_id, model.product_id},
                       .report_lengths = {low16(model.report_length + model.input_report_surplus),
                                          model.report_length}};
  if (!model.serial_number.empty()) {
    identity.serial_number.emplace(model.serial_number.begin(), model.serial_number.end());
  }
  return identity;
}

size_t pieces(size_t size, size_t piece_size) {
  return std::max<size_t>(1, (size + piece_size - 1) / piece_size);
}

}  // namespace

Board::Board(const BoardModel& model)
    : model_(model),
      usb_(std::make_shared<UsbDevice>(identity_of(model))),
      firmware_(model.path_b, model.version_major, model.version_minor) {
  usb_->on_output = [this](Bytes report) { take_output(report); };
  usb_->on_feature = [this](MutableBytes report) { return give_feature(report); };
  plug_in();
}

Board::~Board() {
  const Guard guard(usb_->call_lock);
  unplug();
}

void Board::connect_chip(ChipPort chip) {
  const Guard guard(usb_->call_lock);
  chip_ = std::move(chip);
}

void Board::watch(std::function<void(Bytes)> observer) {
  const Guard guard(usb_->call_lock);
  observer_ = std::move(observer);
}

void Board::tamper(std::function<void(std::vector<uint8_t>&)> change) {
  const Guard guard(lock_);
  tamper_ = std::move(change);
}

void Board::hold(bool held) {
  const Guard guard(lock_);
  held_ = held;
  flush();
}

std::vector<uint8_t> Board::flash(size_t address, size_t length) const {
  const Guard guard(lock_);
  const Bytes range = firmware_.flash(address, length);
  return {range.begin(), range.end()};
}

void Board::send_packet(Bytes packet) {
  const Guard guard(lock_);
  const size_t capacity = std::min<size_t>(model_.report_length, UINT8_MAX) - data_head_size;
  const size_t count = pieces(packet.size(), capacity);
  WireReader rest(packet);
  for (size_t index = 0; index < count; ++index) {
    const Bytes payload = rest.bytes(std::min(capacity, rest.remaining()));
    std::array<uint8_t, UINT8_MAX> report;
    WireWriter writer(report);
    writer.u8(input_report_id).u8(low8(data_head_size + payload.size())).u8(data_code);
    queue_report(writer.u8(low8(index)).u8(low8(count)).bytes(payload).written());
  }
  flush();
}

void Board::send_in_parts(Bytes frame, size_t part_size) {
  const Guard guard(lock_);
  const size_t capacity = part_size - part_head_size;
  WireReader rest(frame);
  const size_t count = pieces(rest.skip(part_head_size).remaining(), capacity);
  for (size_t part = 1; part <= count; ++part) {
    const Bytes payload = rest.bytes(std::min(capacity, rest.remaining()));
    part_.resize(part_head_size + payload.size());
    WireWriter(part_).u8(frame[0]).u8(low8(count << 4 | part)).bytes(payload);
    send_packet(part_);
  }
}

void Board::queue_report(Bytes content) {
  report_.assign(content.begin(), content.end());
  report_.resize(model_.report_length);
  if (tamper_) tamper_(report_);
  queued_.insert(queued_.end(), report_.begin(), report_.end());
}

void Board::flush() {
  if (held_) return;
  usb_->send(queued_);
  queued_.clear();
}

void Board::take_output(Bytes report) {
  if (observer_) observer_(report);
  Reaction reaction;
  {
    const Guard guard(lock_);
    reaction = firmware_.take(report);
    if (reaction.reply) queue_report(*reaction.reply);
    flush();
  }
  if (reaction.message && chip_.receive) chip_.receive(*reaction.message);
  if (reaction.reset && chip_.reset) chip_.reset();
  if (reaction.power && chip_.power) chip_.power(*reaction.power);
  if (reaction.power.value_or(false)) {
    std::array<uint8_t, 8> packet;
    send_packet(WireWriter(packet).u16(0).u16(status_id).u16(1).u16(model_.status).written());
  }
}

bool Board::give_feature(MutableBytes report) {
  const Guard guard(lock_);
  report_.assign(report.size(), 0);
  firmware_.give_feature(report_);
  if (tamper_) tamper_(report_);
  std::copy_n(report_.begin(), std::min(report_.size(), report.size()), report.begin());
  return !report_.empty();
}

}  // namespace vexa::standin
