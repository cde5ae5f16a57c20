// The touch libraries, from TouchAddFrame to the send callback, with five moving fingers.
#include "bench/fingers.h"
#include "bench/harness.h"
#include "common/format.h"
#include "standins/touch_chip/touch_chip.h"
#include "tests/touch/touch_rig.h"

namespace vexa::bench {
namespace {

using namespace standin;

constexpr int instruction_limit = 280'000;  // at 32 x 20
// Played before counting starts, so what the library does in its first frames stays out of the
// result.
constexpr int warm_up_frames = 20;

// The rig's own callback keeps every packet, which allocates.
struct Host {
  platform::Event frame_came;
  // Sized up front so that assign() in receive() need not allocate while frames are being counted,
  // as long as a packet fits.
  ByteString last_packet = ByteString(8192);
} host;

int VEXA_CALL receive(int, const uint8_t* packet, int length) {
  host.last_packet.assign(packet, packet + length);
  // The packet must be stored before the event is set, because play() goes on to the next frame as
  // soon as it wakes.
  host.frame_came.set();
  return 0;
}

// Makes all 220 packets in advance, 20 for the warm-up and 200 to measure, so that simulating the
// chip costs nothing during the count.
std::vector<ByteString> record_frames(int rows, int columns) {
  Panel panel(rows, columns);
  panel.set_conditions(
      {.baseline = 1000, .baseline_spread = 20, .noise_rms = 5, .row_noise_rms = 3});
  TouchChip chip(panel);
  // Packet 0 is taken before any finger is placed and shows the bare panel. The loop therefore
  // starts at frame 1.
  std::vector<ByteString> packets{chip.next_packet()};
  for (int frame = 1; frame < warm_up_frames + measured_frames; ++frame) {
    panel.place(circling_fingers(frame, rows, columns));
    packets.push_back(chip.next_packet());
  }
  return packets;
}

bool run(const std::string& library, int rows, int columns, const std::string& changes) {
  std::vector<ByteString> packets = record_frames(rows, columns);
  test::TouchRig rig(library);
  const std::string size = format_text("rows = %d  columns = %d  y_extent = %d  x_extent = %d\n",
                                       rows, columns, 100 * rows, 100 * columns);
  // The size text ends in a newline, so the changes start on a line of their own.
  if (rig.init(size + changes, receive) != TOUCH_OK) return false;

  // Hands over one frame and waits for its callback, so at most one frame is under way and its
  // whole cost falls between the markers.
  const auto play = [&](ByteString& packet) {
    rig.add_frame(packet.data(), static_cast<int>(packet.size()));
    host.frame_came.wait(60'000);
  };
  for (int frame = 0; frame < warm_up_frames; ++frame) play(packets[frame]);
  // Measured frame 0 is packet 20, and frame 199 is packet 219, the last one.
  measure([&](int frame) { play(packets[warm_up_frames + frame]); });
  const std::optional<FrameReport> report = parse_frame_report(host.last_packet);
  // Only the final frame is checked: its report must parse and hold exactly five touches.
  return report && report->touches.size() == finger_count;
}

// The classifier costs what its tables' sizes say, whatever they hold. These are the largest.
const std::string classifier_on = "max_regions 0x1129 u8 = 20  match_distance 0x112A u8 = 3\n";

// The four template counts, 50 + 50 + 30 + 30, make the 160 in the case's label.
std::string largest_templates() {
  return classifier_on +
         "invert 0x1128 flag = 1  grid 0x1103 u8 = 7  one 0x1124 u8 = 50  two 0x1125 u8 = 50 "
         "three 0x1126 u8 = 30  four 0x1127 u8 = 30";
}

// The gate lets every region through, so both networks run.
std::string largest_networks() {
  // Both networks take 400 inputs, so one list of the indices 1 to 400 serves for both.
  std::string indices = "[";
  for (int index = 1; index <= 400; ++index) indices += format_text(" %d", index);
  indices += " ]\n";
  return classifier_on +
         "count 0x1115 flag = 1  count_inputs 0x1118 u16 = 400  count_hidden 0x111A u16 = 100 "
         "count_outputs 0x1123 u16 = 4  count_biases 0x1121 float = [ 5 ] "
         "gate 0x1130 flag = 1  gate_inputs 0x1131 u16 = 400  gate_hidden 0x1132 u16 = 100 "
         "gate_outputs 0x1133 u16 = 2  gate_biases 0x113A float = [ 5 ] "
         "count_indices 0x111B u16 = " +
         indices + "gate_indices 0x1134 u16 = " + indices;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  // The reference that this returns is good only until the next add(), which may move the vector's
  // items. Use it at once.
  const auto add = [&](const std::string& library, int rows, int columns, const char* label,
                       const std::string& changes) -> Case& {
    // The lambda copies its values, since it runs after the loop variable and the arguments are
    // gone. The limit, left out here, is 0 unless the caller sets it.
    cases.push_back({.name = format_text("%s %dx%d%s", library.c_str(), rows, columns, label),
                     .nodes = rows * columns,
                     .run = [=] { return run(library, rows, columns, changes); }});
    return cases.back();
  };
  for (const std::string library : {"ZNR50H", "ZNR50S"}) {
    add(library, 32, 20, "", "").instruction_limit = instruction_limit;
    // This must match the name built in add() letter for letter, as in "ZNR50H 32x20", and that
    // case must come first.
    add(library, 40, 30, "", "").scales_from = library + " 32x20";
    add(library, 52, 40, "", "").scales_from = library + " 32x20";
  }
  add("ZNR50H", 32, 20, ", 160 templates", largest_templates());
  add("ZNR50H", 32, 20, ", 400x100 networks", largest_networks());
  return cases;
}

}  // namespace
}  // namespace vexa::bench

int main(int argc, char** argv) {
  return vexa::bench::run_cases(argc, argv, vexa::bench::all_cases());
}
