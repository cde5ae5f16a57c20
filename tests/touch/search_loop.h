// The frequency search in a loop with a chip that obeys it. The requests do not leave the library,
// so this runs the library's core directly.
#pragma once

#include <gmock/gmock.h>

#include <utility>

#include "ZNR50H/config/config_file.h"
#include "ZNR50H/runtime/frame_dispatch.h"
#include "standins/touch_chip/config_writer.h"
#include "standins/touch_chip/touch_chip.h"

namespace vexa::touch {

// Verifies every result, and takes any delta of a finger's size for activity.
inline const std::string verifying =
    "verify 0x10031 flag = 1  verify_activity 0x1002B u32 = 600  verify_noise 0x10024 u16 = 80 "
    "verify_frames 0x10025 u16 = 3 ";

// Doubts a result below 30 once the noise is 50 above it.
inline const std::string doubting =
    "good_noise 0x1002E u32 = 30  bound_margin 0x1002C u32 = 50  shuffle 0x1002F u32 = 100000 ";

class SearchLoop {
 public:
  // Starts with a baseline at frequency 0, and then a finger on the panel.
  explicit SearchLoop(const std::string& changes = "") {
    const auto container = std::make_unique<ConfigContainer>();
    load_config_container(
        standin::compile_touch_config(standin::sample_touch_source() + "search = 1 " + changes),
        *container);
    processing_.context = init_processing(container->main, processing_.lasting);
    run(1);
    panel.place({standin::finger(10, 5)});
  }

  // Runs frames, and lists their requests: "n2" for a noise scan of frequency 2, "t2" for touch
  // scans there, "h" for a frame that is held and "." for one that asks nothing.
  std::string run(int frames) {
    std::string requests;
    for (int frame = 0; frame < frames; ++frame) requests += step();
    return requests;
  }

  const TouchOutput& output() const { return processing_.context->output; }
  const FrequencySearch& search() const { return processing_.context->search; }

  standin::Panel panel{32, 20};
  standin::TouchChip chip{panel};
  std::vector<int16_t> noise;  // what each frequency measures, on top of the panel's own
  bool obedient = true;
  standin::ByteString replay;  // state records, for the next frame to carry

 private:
  std::string step() {
    standin::TouchFrame frame = chip.next_frame();
    if (frame.frequency < noise.size()) add_noise(frame, noise[frame.frequency]);
    if (!replay.empty()) frame.more_sections = standin::tagged(0xA300, std::exchange(replay, {}));
    std::array<uint8_t, 8182> buffer;
    WireWriter out(buffer);
    process_queued_frame(processing_, frame.record(), out);

    const SearchRequest& request = output().request;
    if (!request.valid) return request.hold ? "h" : ".";
    if (obedient) chip.obey(request.frequency_index, request.scan_kind);
    return (request.scan_kind == standin::noise_scan ? "n" : "t") +
           std::to_string(request.frequency_index);
  }

  // In the last row, which is the extra row of a touch scan.
  static void add_noise(standin::TouchFrame& frame, int16_t level) {
    standin::Values& image = frame.blocks[standin::image_block];
    image[image.size() - 1] += level;
    image[image.size() - 2] -= level;
  }

  Processing processing_;
};

}  // namespace vexa::touch
