// A small tuning application. For each processing library, or for those named as arguments, it
// connects, loads the library and prints the touches that it reports. It draws a frame of Tessell2.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "hardware.h"
#include "picture.h"
#include "vexa/bridge.h"

namespace example {
namespace {

// The flag decides how the library is loaded, which report ends a frame, and where its touches are
// read from.
struct Library {
  std::string_view name;
  bool is_engine;
  int type;
};

constexpr Library libraries[] = {{"Tessell", true, 1},
                                 {"Tessell2", true, 2},
                                 {"Tessell4", true, 4},
                                 {"ZNR50H", false, 8},
                                 {"ZNR50S", false, 6}};

constexpr int slot = 0;
constexpr int frames_to_settle = 20;
constexpr double tolerance_nodes = 0.25;
constexpr std::chrono::seconds patience{20};
constexpr char picture_path[] = "data-map.bmp";

// The engines' commands: an id, a word count, the words.
constexpr uint8_t ask_identity[] = {8, 0, 0, 0};
// Each field is two bytes, low byte first: id 24, one word, and the word 0.
constexpr uint8_t report_frames[] = {24, 0, 1, 0, 0, 0};
constexpr uint8_t report_filtered_stage[] = {26, 0, 1, 0, 1, 0};

// The callbacks arrive on other threads, and their buffers last only for the call.
struct Inbox {
  // Guards every member below. An awaited_id of 0 means that the awaited report has come, or that
  // none is awaited.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint8_t> touches;
  std::vector<uint8_t> frame;
  int awaited_id = 0;
} inbox;

// Keeps only the latest touch report and the latest frame report. The data is stored before the
// awaited id is cleared, all under one lock, so whoever sees the 0 also finds the report in place.
void VEXA_CALL on_data(const uint8_t* data, int length) {
  const int id = report_id({data, static_cast<size_t>(length)});
  const std::lock_guard lock(inbox.mutex);
  if (id == touch_report) inbox.touches.assign(data, data + length);
  if (id == frame_report) inbox.frame.assign(data, data + length);
  if (id == inbox.awaited_id) inbox.awaited_id = 0;
  inbox.changed.notify_one();
}

void VEXA_CALL on_log(const char* line) {
  if (std::string_view(line).starts_with("Error|")) std::printf("  %s\n", line);
}

void require(int result, int expected, const char* what) {
  // The inner parentheses make a string first; two bare character pointers cannot be added.
  if (result != expected) throw std::runtime_error(what + (" gave " + std::to_string(result)));
}

// A touch library sends each frame back. An engine works in order, so its reply to a query shows
// that it has dealt with the frame.
void run_frames(const Library& library, int count) {
  for (int frame = 0; frame < count; ++frame) {
    std::unique_lock lock(inbox.mutex);
    // Set before the frame is awaited, so that an answer which comes early is not missed.
    inbox.awaited_id = library.is_engine ? identity_report : frame_report;
    // on_data() needs the mutex to deliver, so it must be free while the frame is on its way.
    lock.unlock();
    await_frame();
    // Must follow await_frame(): a query sent earlier could be answered before the engine has seen
    // the frame.
    if (library.is_engine) Vexa_SendCmd(slot, ask_identity, sizeof ask_identity);
    lock.lock();
    // The condition is tested before any sleep, so an answer that is already in returns at once.
    // Other reports also wake this thread, and it then goes on waiting, for 20 seconds in all.
    if (!inbox.changed.wait_for(lock, patience, [] { return inbox.awaited_id == 0; })) {
      throw std::runtime_error("the library does not answer");
    }
  }
}

// True if each finger has been reported where it is, and nothing else has.
bool print_touches(std::vector<Point> reported, const std::vector<Point>& fingers) {
  // Touches and fingers are paired by index. Only the touches are sorted here, so the fingers must
  // already be in ascending order of row.
  std::sort(reported.begin(), reported.end(), [](Point a, Point b) { return a.row < b.row; });
  // With no known positions any result passes. Otherwise a missing or surplus touch fails even if
  // the rest are exact, and the loop still prints them all.
  bool right = fingers.empty() || reported.size() == fingers.size();
  for (size_t i = 0; i < reported.size(); ++i) {
    const Point touch = reported[i];
    std::printf("  reported (%5.2f, %5.2f)", touch.row, touch.column);
    if (i < fingers.size()) {
      const double error = std::hypot(touch.row - fingers[i].row, touch.column - fingers[i].column);
      std::printf("   true (%5.2f, %5.2f)   off by %.2f", fingers[i].row, fingers[i].column, error);
      right = right && error <= tolerance_nodes;
    }
    std::puts("");
  }
  return right;
}

// Relies on run() having emptied the inbox: a frame found here came after that, and an empty one
// means that the engine sent none.
void draw_a_frame(const Library& library, const Geometry& geometry) {
  // The stage is chosen before frame reports are switched on.
  Vexa_SendCmd(slot, report_filtered_stage, sizeof report_filtered_stage);
  Vexa_SendCmd(slot, report_frames, sizeof report_frames);
  run_frames(library, 2);
  // Held while the picture is made, because on_data() could otherwise replace the buffer as it is
  // read.
  const std::lock_guard lock(inbox.mutex);
  if (inbox.frame.empty() ||
      !save_data_map(picture_path, engine_pixels(inbox.frame, geometry), geometry)) {
    throw std::runtime_error("cannot draw a frame");
  }
  std::printf("  saved a frame as %s\n", picture_path);
}

// Takes one library from set-up to verdict: connect, load, settle on the bare panel, add fingers,
// settle again, compare. Any failed step throws, and main() reports it and disconnects.
void run(const Library& library) {
  const std::string name(library.name);
  // Comes first because the ids, the config path and the geometry used below are all from here.
  const Setup setup = set_up_hardware(name);
  Vexa_Initialize(setup.product_id, setup.vendor_id, slot, 0, 0, 0, 0, on_log, nullptr, on_data);
  require(Vexa_Connect(slot, nullptr, 0), VEXA_READY, "Vexa_Connect");
  std::printf("%s, %d x %d nodes, on %s\n", name.c_str(), setup.geometry.rows,
              setup.geometry.columns, Vexa_GetBridgeVersion(slot));
  const char* path = setup.config_path.c_str();
  require(library.is_engine ? Vexa_LoadTessell(library.type, 0, path)
                            : Vexa_LoadTouchDLL(library.type, path),
          VEXA_OK, "loading");

  run_frames(library, frames_to_settle);  // the library learns the bare panel
  const std::vector<Point> fingers = touch_panel();
  // These frames give the library time to report the fingers, so the inbox ends up with touches
  // from late in the run.
  run_frames(library, frames_to_settle);

  std::unique_lock lock(inbox.mutex);
  // Engines send touches in a report of their own, while for touch libraries they are taken from
  // the frame report. The lock covers the reading of either.
  const std::vector<Point> reported = library.is_engine
                                          ? engine_touches(inbox.touches, setup.geometry)
                                          : frame_touches(inbox.frame, setup.geometry);
  // Emptied so that neither draw_a_frame() nor the next library takes these reports for new ones.
  inbox.touches.clear();
  inbox.frame.clear();
  lock.unlock();
  if (!print_touches(reported, fingers)) throw std::runtime_error("the touches are wrong");
  if (library.name == "Tessell2") draw_a_frame(library, setup.geometry);
}

}  // namespace
}  // namespace example

int main(int argc, char** argv) {
  int runs = 0;
  int failures = 0;
  for (const example::Library& library : example::libraries) {
    // Without arguments every library runs. With them, a library is skipped unless some argument
    // equals its name exactly.
    if (argc > 1 && std::find(argv + 1, argv + argc, library.name) == argv + argc) continue;
    ++runs;
    // Caught for each library, so one that fails does not keep the later ones from running.
    try {
      example::run(library);
    } catch (const std::exception& error) {
      std::printf("  FAILED: %s\n", error.what());
      ++failures;
    }
    // Outside the try block, so it also runs after a failure. All libraries share one slot, and
    // the next needs to connect to it.
    Vexa_Disconnect(example::slot);
  }
  if (runs == 0) std::puts("The libraries are Tessell, Tessell2, Tessell4, ZNR50H and ZNR50S.");
  // Gives 1 if anything failed, and also if the arguments matched no library, so a mistyped name
  // does not pass as success.
  return runs == 0 || failures > 0;
}
