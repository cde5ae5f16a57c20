// A host for one touch library: loads it, drives it through its exports and collects what it sends.
// Each rig loads the library afresh, and only one may exist at a time. It needs no test framework,
// and throws when the library does not answer as it must.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/sync.h"
#include "standins/touch_chip/frame_report.h"
#include "vexa/touch.h"

namespace vexa::test {

using standin::ByteString;
using standin::FrameReport;
using standin::TouchFrame;

class TouchRig {
 public:
  explicit TouchRig(const std::string& library = "ZNR50H");
  ~TouchRig();

  // TouchInit with the sample configuration and these further lines of source.
  int init(const std::string& changes = "", TouchSendCallback send = send_callback);
  int init_with_file(const ByteString& file, TouchSendCallback send = send_callback);
  // Throws unless init() succeeds.
  void start(const std::string& changes = "");

  int add(ByteString packet) { return add_frame(packet.data(), static_cast<int>(packet.size())); }
  // Wait for the next frame that comes back.
  ByteString take_packet();
  FrameReport take_report();
  FrameReport process(const ByteString& packet);
  FrameReport process(const TouchFrame& frame) { return process(frame.packet()); }

  int send_command(const ByteString& packet);
  int text_command(const std::string& text);
  void capture(uint32_t mask);

  size_t waiting_frames() const;
  std::vector<ByteString> replies() const;
  std::vector<std::string> log_lines() const;

  // Runs inside the send callback, once the packet has been collected. Set it while nothing flows.
  std::function<void(Bytes packet)> on_packet;

  // The exports themselves, and the rig's callbacks.
  decltype(&TouchInit) touch_init = nullptr;
  decltype(&TouchAddFrame) add_frame = nullptr;
  decltype(&TouchCommand) touch_command = nullptr;
  static int VEXA_CALL send_callback(int channel, const uint8_t* packet, int length);
  static void VEXA_CALL log_callback(const char* line);

 private:
  platform::Module module_;
  mutable platform::Lock lock_;
  platform::Event frame_came_;
  std::deque<ByteString> frames_;
  std::vector<ByteString> replies_;
  std::vector<std::string> log_lines_;
};

}  // namespace vexa::test
