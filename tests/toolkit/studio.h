// A tuning application: it loads Bridge, and reaches a station's library only through that. The
// chip scans when step() says so, and step() and ask() return when the library has done all that
// follows from them.
//
// There can be one studio at a time. It needs no test framework, and throws std::runtime_error when
// the bridge or the library does not answer as it must.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/station/station.h"
#include "standins/touch_chip/frame_report.h"
#include "tests/bridge/bridge_library.h"
#include "tests/engine/rig/reports.h"

namespace vexa::test {

// An engine gets whole frames from the first two, and has to ask the third for each.
inline const standin::BoardModel plain_board{};
inline const standin::BoardModel hid_board{.path_b = true};
inline const standin::BoardModel interrupt_board{.report_length = 255, .status = 0x10};

// Of a touch library's frame.
standin::FrameReport frame_of(const Report& report);

// True if there is a touch within the tolerance, in pitches, of each finger, and no other.
bool shows(const std::vector<Touch>& touches, const std::vector<standin::Object>& fingers,
           double tolerance = 0.25);

class Studio {
 public:
  explicit Studio(standin::Station& hardware);
  ~Studio();

  standin::Station& station;
  std::optional<BridgeLibrary> bridge{std::in_place};
  // Runs inside the data callback, once the report has been kept. Set it while nothing flows.
  std::function<void()> on_report;

  bool has_engine() const { return station.library.engine.has_value(); }

  // Connects to the board, and starts the station's library. Forgets the reports so far.
  void connect();
  // connect(), then take_baseline().
  void start();
  // An engine's reset command; a touch library is started again.
  void reset();
  // The frames that lead from a start or a reset to the first that can show a touch.
  void take_baseline();
  // Pulls the cable, waits until the bridge has noticed, and plugs it in again.
  void replug();

  void step(int frames = 1);
  // Vexa_SendCmd, without waiting.
  int send(uint16_t command_id, const Words& words = {});
  int send_text(const std::string& text);
  // Sends an engine a command, and waits until it has done what it can without a frame.
  void ask(uint16_t command_id, const Words& words = {});
  // Waits until so many frame reports have come since the studio began.
  void await_frames(uint64_t count);

  // The engine's configuration record, in the form that an import takes.
  std::vector<uint32_t> importable_record() const;
  int import(const std::vector<uint32_t>& record);

  // What has arrived since the last call.
  std::vector<Report> take_reports();
  std::vector<std::string> errors() const;
  // Those of the last report that could have any.
  std::vector<Touch> touches() const;
  uint64_t frame_count() const { return frame_count_; }

 private:
  static void VEXA_CALL data_callback(const uint8_t* data, int length);
  static void VEXA_CALL log_callback(const char* line);

  void start_library();
  void keep(Report report);
  void settle(uint64_t outputs_before);
  void await(const std::function<bool()>& condition, const char* what);

  mutable platform::Lock lock_;
  platform::Event progress_;
  std::vector<Report> reports_;
  std::vector<std::string> errors_;
  Report last_touches_;
  std::atomic<uint64_t> frame_count_ = 0;
  std::atomic<uint64_t> output_count_ = 0;  // reports to the board
  std::atomic<bool> probing_ = false;
  std::atomic<bool> lost_ = false;
  std::atomic<bool> reset_timed_out_ = false;
};

}  // namespace vexa::test
