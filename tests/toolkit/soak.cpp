// soak LIBRARY FRAMES
//
// Runs frames through the bridge in bursts that fill the library's ring. Fails if one is lost, if a
// report does not show what lies on the panel, or if the process grows.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "platform/clock.h"
#include "tests/require.h"
#include "tests/toolkit/studio.h"
#include "tests/toolkit/usage.h"

namespace vexa::test {
namespace {

using standin::finger;
using standin::Object;

constexpr int engine_ring_capacity = 126;
constexpr int touch_ring_capacity = 1024;
constexpr int frames_and_touches = 3;  // an engine's report mode
constexpr uint16_t never_idle = 3;     // and its operating mode
// Longer than any 16-bit counter can count.
constexpr uint64_t frames_of_a_scene = 70'000;
constexpr int64_t heap_tolerance = 64 * 1024;

// Scenes take turns: a bare panel, a resting finger, taps, and two fingers that wander.
std::vector<Object> objects_at(uint64_t frame) {
  constexpr uint64_t tap_period = 40;
  constexpr int wander_period = 2000;
  const double way = std::abs(static_cast<int>(frame % wander_period) * 2.0 / wander_period - 1);
  switch (frame / frames_of_a_scene % 4) {
    case 0: return {};
    case 1: return {finger(10.3, 7.6)};
    case 2:
      if (frame % tap_period >= tap_period / 2) return {};
      return {finger(4.2 + frame / tap_period % 20, 4.6 + frame / tap_period % 11)};
    default: return {finger(4 + 20 * way, 5), finger(24 - 20 * way, 14)};
  }
}

// True if nothing has come or gone lately, so that the reports have had time to follow.
bool is_steady(uint64_t frame) {
  constexpr uint64_t frames_to_settle = 10;
  return frame % frames_of_a_scene >= frames_to_settle &&
         objects_at(frame).size() == objects_at(frame - frames_to_settle).size();
}

class Soak {
 public:
  explicit Soak(const standin::ProcessingLibrary& library)
      : station_(library, plain_board,
                 {.engine_settings = {{"TouchRptMode", frames_and_touches}}}) {
    studio_.on_report = [this] { const platform::Guard guard(gate_); };
    studio_.start();
    if (studio_.has_engine()) studio_.ask(command::set_operating_mode, {never_idle});
    studio_.take_reports();
  }

  uint64_t frames() const { return frames_; }

  void run_burst() {
    const int size = studio_.has_engine() ? engine_ring_capacity : touch_ring_capacity;
    const uint64_t frames_after = studio_.frame_count() + size;
    {
      // The library's thread waits in its first callback, and the frames pile up behind it.
      const platform::Guard guard(gate_);
      for (int frame = 0; frame < size; ++frame) {
        station_.panel.place(objects_at(frames_++));
        require(station_.step(), "the bridge has stopped reading");
      }
    }
    studio_.await_frames(frames_after);
    if (studio_.has_engine()) studio_.ask(command::get_version);

    for (const Report& report : studio_.take_reports()) check_sequence(report);
    require(studio_.frame_count() == frames_after, "a frame came twice");
    require(studio_.errors().empty(), "the library has logged an error");
    if (is_steady(frames_ - 1)) check_touches(objects_at(frames_ - 1));
  }

 private:
  void check_touches(const std::vector<Object>& fingers) const {
    constexpr double tolerance = 0.75;  // pitches: the report of a slow finger lags behind it
    if (shows(studio_.touches(), fingers, tolerance)) return;
    std::ostringstream text;
    for (const Object& one : fingers) text << "finger at (" << one.row << ", " << one.col << "); ";
    for (const Touch& touch : studio_.touches()) text << touch << "; ";
    throw std::runtime_error(text.str() + "these do not agree");
  }

  // An engine counts its frame and touch reports together, in 16 bits.
  void check_sequence(const Report& report) {
    if (report[0] != report::frame && report[0] != report::touches) return;
    const uint32_t mask = studio_.has_engine() ? UINT16_MAX : UINT32_MAX;
    const uint32_t number = !studio_.has_engine()        ? frame_of(report).number
                            : report[0] == report::frame ? report.at(3)
                                                         : report.at(4);
    require(!last_number_ || number == ((*last_number_ + 1) & mask), "a report is out of sequence");
    last_number_ = number;
  }

  platform::Lock gate_;
  standin::Station station_;
  Studio studio_{station_};
  uint64_t frames_ = 0;
  std::optional<uint32_t> last_number_;
};

bool run(const standin::ProcessingLibrary& library, uint64_t frames) {
  const uint64_t start_ms = platform::milliseconds();
  Soak soak(library);
  try {
    soak.run_burst();
    const Usage before = measure_usage();
    while (soak.frames() < frames) soak.run_burst();
    const Usage after = measure_usage();

    std::printf("%-8s  %" PRIu64 " frames in %" PRIu64 " s, none lost; heap %" PRId64 " -> %" PRId64
                " KiB, threads %d -> %d, handles %d -> %d\n",
                library.name, soak.frames(), (platform::milliseconds() - start_ms) / 1000,
                before.heap_bytes / 1024, after.heap_bytes / 1024, before.threads, after.threads,
                before.handles, after.handles);
    require(after.heap_bytes <= before.heap_bytes + heap_tolerance &&
                after.threads <= before.threads && after.handles <= before.handles,
            "the process has grown");
  } catch (const std::runtime_error& error) {
    std::printf("%-8s  FAILED by frame %" PRIu64 ": %s\n", library.name, soak.frames(),
                error.what());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace vexa::test

int main(int argc, char** argv) {
  for (const auto& library : vexa::standin::processing_libraries) {
    if (argc == 3 && std::string_view(argv[1]) == library.name) {
      return vexa::test::run(library, std::strtoull(argv[2], nullptr, 10)) ? 0 : 1;
    }
  }
  std::fputs("usage: soak LIBRARY FRAMES\n", stderr);
  return 2;
}
