// One engine, freshly loaded and reached only through its exports, with a stand-in chip behind it.
// The rig plays the bridge and the host. Nothing happens by itself: the chip scans when step() says
// so, and step() and ask() return when the engine has done all that follows from them.
//
// There can be one rig at a time. What goes wrong with the rig itself, such as an engine that does
// not answer, throws std::runtime_error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/sync.h"
#include "standins/chip/chip.h"
#include "standins/config/configuration.h"
#include "standins/panel/panel.h"
#include "tests/engine/rig/engine_kind.h"
#include "tests/engine/rig/reports.h"
#include "vexa/engine.h"

namespace vexa::test {

struct EngineExports {
  decltype(Tessell_Init)* init;
  decltype(Tessell_CopyData)* copy_data;
  decltype(Tessell_Interrupt)* interrupt;
  decltype(Tessell_GetConfig)* get_config;
  decltype(Tessell_SetConfig)* set_config;
  decltype(Tessell_Ctrl)* ctrl;
  decltype(Tessell_CheckTLCompatibility)* check_compatibility;
  decltype(Tessell_LoadTLConfig)* load_config;
};

// The engine's sample, with an idle time-out that the slowest machine will not reach.
standin::Configuration test_config(const EngineKind& kind);

// A little noise, and nodes that differ a little. A rig's panel starts with these.
standin::Conditions quiet_conditions();

class Rig {
 public:
  // Installs the configuration file, builds the panel that it describes, and loads the engine.
  Rig(const EngineKind& engine_kind, const standin::Configuration& configuration);
  explicit Rig(const EngineKind& engine_kind) : Rig(engine_kind, test_config(engine_kind)) {}
  ~Rig();

  const EngineKind kind;
  const standin::Configuration config;
  standin::Panel panel;
  standin::Chip chip;
  EngineExports exports{};

  // To be set before init(). Without the frame head, frames go by interrupt and read request.
  bool grants_frame_head = true;
  // Called inside the engine's callbacks, after the rig has done its own work.
  std::function<void(const Report&)> on_report;
  std::function<void(const Words& packet)> on_packet;

  // The result of Tessell_Init.
  int init();
  // init(), then take_baseline(). Forgets the packets, writes and reports so far.
  void start();
  // The frames that lead from the end of a bring-up into the active state.
  void take_baseline();
  void unload();

  // Lets the chip scan `frames` times. The result counts the frames that it sent.
  int step(int frames = 1);
  // Steps until a report with this id is among those not yet taken. False if `frames` do not do it.
  bool step_until(uint16_t report_id, int frames);
  // Tessell_CopyData and Tessell_Ctrl, without waiting.
  int deliver(Bytes chip_packet);
  int send(uint16_t command_id, const Words& words = {});
  // Sends a command and returns the reports that it causes. They are not kept.
  std::vector<Report> ask(uint16_t command_id, const Words& words = {});
  // Waits until the engine has nothing left to do. This proves nothing during a bring-up.
  void settle();

  // Waits for a condition that one of the engine's callbacks makes true.
  void await(const std::function<bool()>& condition, const std::string& what);
  void await_line(const std::string& text);
  // Waits until the chip has been brought up so many times in all.
  void await_bring_ups(int count);

  // Each takes what has arrived since it was last called.
  std::vector<Report> take_reports();
  std::vector<Words> take_packets();
  std::vector<std::string> take_lines();

  // How many log lines contain the text, of those not yet taken.
  int logged(const std::string& text) const;
  // The texts of the error lines among them.
  std::vector<std::string> errors() const;
  // Those of the last touch report.
  std::vector<Touch> touches() const;
  int bring_ups() const;
  // A copy of what Tessell_GetConfig gives; empty if it fails.
  std::vector<uint32_t> record() const;

 private:
  static int VEXA_CALL send_callback(const uint8_t* packet, int length);
  static int VEXA_CALL report_callback(int context, const uint8_t* report, int length);
  static void VEXA_CALL log_callback(const char* line);

  int pass_to_chip(Bytes packet);
  void note_packet(const Words& packet);
  bool keep_report(const Report& report);
  void settle_since(uint64_t packets_before);
  template <typename T>
  T read(const T& member) const {
    const platform::Guard guard(lock_);
    return member;
  }

  mutable platform::Lock lock_;
  platform::Event progress_;
  std::vector<Report> reports_;
  std::vector<Words> packets_;
  std::vector<std::string> lines_;
  Report last_touches_;
  uint64_t packet_count_ = 0;
  uint64_t frame_reads_ = 0;
  int identity_requests_ = 0;  // the test's own, whose replies are kept
  bool probing_ = false;
  bool finishing_bring_up_ = false;
  int bring_ups_ = 0;
  platform::Module module_;
};

}  // namespace vexa::test
