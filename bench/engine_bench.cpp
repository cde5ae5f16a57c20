// The engines, from Tessell_CopyData to the touch report, with five moving fingers.
#include <atomic>

#include "bench/fingers.h"
#include "bench/harness.h"
#include "common/format.h"
#include "tests/engine/rig/rig.h"

namespace vexa::bench {
namespace {

using namespace standin;
using namespace test;

constexpr int baseline_frames = 3;
constexpr int warm_up_frames = 20;
constexpr uint32_t patience_ms = 60'000;

// The rig's own callbacks keep every report, which allocates.
struct Host {
  Rig* rig = nullptr;
  // Changed by run while the engine's callback may read it. Reports of any other id neither count
  // nor wake the waiter.
  std::atomic<uint16_t> awaited_report = report::identity;
  platform::Event report_came;
  int full_reports = 0;  // that list every finger
} host;

int VEXA_CALL pass_to_chip(const uint8_t* packet, int length) {
  const Chip::Answer answer = host.rig->chip.receive(Bytes(packet, length));
  if (!answer.reply.empty()) host.rig->deliver(answer.reply);
  return answer.accepted ? 0 : -1;
}

int VEXA_CALL receive(int, const uint8_t* bytes, int length) {
  WireReader words(Bytes(bytes, length));
  const uint16_t id = words.skip(2).u16();
  if (id != host.awaited_report) return 0;
  // The next word is read only for a touch report. Three and four for each finger make 23 with
  // five fingers, so a report that misses one is not counted.
  host.full_reports += id == report::touches && words.u16() == 3 + 4 * finger_count;
  host.report_came.set();
  return 0;
}

void VEXA_CALL ignore_line(const char*) {}

struct Setup {
  EngineKind kind;
  int rows;
  int split_rows;
  int cols;
  int instruction_limit;
};

bool run(const Setup& setup, bool rejects_water) {
  Rig rig(setup.kind, test_config(setup.kind)
                          .set_panel(setup.rows, setup.cols, setup.split_rows)
                          .set("water_rejection", rejects_water));
  // The callbacks reach the rig through this, so it has to be set before init hands them over.
  host.rig = &rig;
  if (rig.exports.init(pass_to_chip, receive, ignore_line, "") != 0) return false;

  const auto scan = [&](int frame) {
    // The fingers stay off the split rows: of 52 with 12 split, they circle in 40.
    rig.panel.place(circling_fingers(frame, setup.rows - setup.split_rows, setup.cols));
    return rig.chip.scan();
  };
  for (int frame = 0; frame < baseline_frames; ++frame) rig.deliver(rig.chip.scan());
  for (int frame = 0; frame < warm_up_frames; ++frame) rig.deliver(scan(frame));
  // Scanned beforehand, so that the measured loop holds the engine's work and not the simulated
  // chip's.
  std::vector<ChipPacket> packets;
  for (int frame = 0; frame < measured_frames; ++frame) {
    packets.push_back(scan(warm_up_frames + frame));
  }
  // The reply comes when those frames are done.
  rig.send(command::get_identity);
  if (!host.report_came.wait(patience_ms)) return false;

  // Only now, after the reply, so that touch reports from the warm-up cannot pass for measured
  // ones.
  host.awaited_report = report::touches;
  bool reporting = true;
  measure([&](int frame) {
    rig.deliver(packets[frame]);
    // One frame at a time. After a timeout the short circuit skips the wait, so a stuck run does
    // not spend a minute on each remaining frame.
    reporting = reporting && host.report_came.wait(patience_ms);
  });
  return host.full_reports == measured_frames;
}

std::vector<Case> engine_cases() {
  std::vector<Case> cases;
  for (const Setup& setup :
       {Setup{tessell, 30, 0, 20, 140'000}, Setup{tessell2, 52, 12, 36, 190'000},
        Setup{tessell4, 30, 0, 22, 140'000}}) {
    for (const bool rejects_water : {false, true}) {
      // The case is run after this loop has moved on, so its closure holds its own copy of the
      // setup.
      cases.push_back({.name = format_text("%s %d x %d%s", setup.kind.name, setup.rows, setup.cols,
                                           rejects_water ? ", water rejection" : ""),
                       .nodes = setup.rows * setup.cols,
                       .instruction_limit = setup.instruction_limit,
                       .run = [=] { return run(setup, rejects_water); }});
    }
  }
  return cases;
}

}  // namespace
}  // namespace vexa::bench

int main(int argc, char** argv) {
  return vexa::bench::run_cases(argc, argv, vexa::bench::engine_cases());
}
