// A bridge board that speaks HID reports, as bytes, to the unchanged Bridge library.
//
//   Board board;                   // plugged in for as long as it lives
//   board.connect_chip({.receive = [&](Bytes message) { chip.receive(message); }});
//   attach_boards();               // once Bridge is loaded
//   Vexa_Connect(0, nullptr, 0);
//
// Any thread may use a board, and sending allocates nothing once the queues have grown.
#pragma once

#include <memory>

#include "standins/board/firmware.h"
#include "standins/board/usb_device.h"

namespace vexa::standin {

// Makes the boards of this process the only devices that Bridge can see. Call it after each load of
// the library. False if that cannot be done.
bool attach_boards();

struct BoardModel {
  // Path A: found by its instance id, and answers in input reports. Path B: found by its HID
  // attributes, and answers in feature reports.
  bool path_b = false;
  uint16_t report_length = 64;
  uint16_t input_report_surplus = 0;  // path B: what its capabilities add for input reports
  uint16_t vendor_id = VEXA_BOARD_VENDOR_ID;
  uint16_t product_id = VEXA_BOARD_PRODUCT_ID;
  std::string serial_number = "VEXA00000";  // also ends the instance id; empty if it has none
  uint8_t version_major = 2;
  uint8_t version_minor = 0;
  uint8_t status = 0x20;  // 0: the chip is never ready; 0x20: ready, and interrupt mode is offered
};

// The chip behind the board. Any may be empty. They are called one at a time, on the thread that
// wrote the report, and may send.
struct ChipPort {
  std::function<void(Bytes message)> receive;
  std::function<void(bool on)> power;
  std::function<void()> reset;  // the board's command E9
};

class Board {
 public:
  explicit Board(const BoardModel& model = {});
  ~Board();

  // Returns once no call into the previous chip is running.
  void connect_chip(ChipPort chip);

  // From the chip.
  void send_packet(Bytes packet);
  // A touch library's frame, in packets of at most `part_size` bytes; at most 15 of them.
  void send_in_parts(Bytes frame, size_t part_size);

  std::vector<uint8_t> flash(size_t address, size_t length) const;

  // ---- Faults ----
  void unplug() { usb_->set_plugged(false); }
  void plug_in() { usb_->set_plugged(true); }
  // Takes no output reports.
  void stall(bool stalled) { usb_->set_stalled(stalled); }
  // Keeps its input reports back, and sends them when it is released.
  void hold(bool held);
  // Sees each input and feature report before it leaves, and may change, empty or lengthen it.
  void tamper(std::function<void(std::vector<uint8_t>& report)> change);
  // Anything at all, as input. Less than a report, on its own, makes a short read.
  void send_raw(Bytes input) { usb_->send(input); }

  // ---- Watching ----
  // Sees each output report before the board acts on it, on the thread that wrote it.
  void watch(std::function<void(Bytes report)> observer);
  // Waits until the host has dealt with all input and reads again, or has closed the board.
  bool wait_until_read(uint32_t timeout_ms = 20'000) { return usb_->wait_until_read(timeout_ms); }
  size_t read_length() const { return usb_->read_length(); }
  size_t open_handles() const { return usb_->open_handles(); }

 private:
  void take_output(Bytes report);
  bool give_feature(MutableBytes report);
  void queue_report(Bytes content);
  void flush();

  const BoardModel model_;
  const std::shared_ptr<UsbDevice> usb_;

  // Guarded by the device's call lock.
  ChipPort chip_;
  std::function<void(Bytes)> observer_;

  // Never held while the chip is called.
  mutable platform::Lock lock_;
  Firmware firmware_;
  std::function<void(std::vector<uint8_t>&)> tamper_;
  bool held_ = false;
  std::vector<uint8_t> report_;
  std::vector<uint8_t> queued_;
  std::vector<uint8_t> part_;
};

}  // namespace vexa::standin
