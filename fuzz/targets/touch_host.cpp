/*
 * Plays a script against a touch library, standing in for both its host and its chip. Lines build
 * up a configuration and pending damage; a start writes the file, builds a matching simulated chip
 * and initialises the library, and scans then feed it that chip's frames. What the library sends
 * back arrives in a callback, which checks it and keeps the last frame for replay. Starts and
 * frames draw on one work budget, which ends the script when it runs out.
 */
#include "fuzz/targets/touch_host.h"

#include <optional>
#include <utility>

#include "common/fixed_point.h"
#include "fuzz/script/damage.h"
#include "fuzz/script/scene.h"
#include "fuzz/simulation/simulation.h"
#include "fuzz/target.h"
#include "fuzz/targets/touch_config_file.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "standins/touch_chip/frame_report.h"
#include "standins/touch_chip/touch_chip.h"
#include "vexa/touch.h"

namespace vexa::fuzz {
namespace {

constexpr char config_path[] = "touch.cfg";
constexpr uint32_t frame_time_ms = 8;

// A script ends when it has used up its work, counted in nodes scanned.
constexpr int work_allowed = 40'000;
// Charged on top of half the packet's bytes: a packet of 1280 bytes costs 740, so a single long
// scan of such frames stops after 55.
constexpr int work_of_frame = 100;
// Five starts use up the whole budget.
constexpr int work_of_start = 8000;

struct Hardware {
  Hardware(int rows, int columns, const standin::TouchChipSettings& settings)
      : panel(rows, columns), chip(panel, settings), channel_count(settings.self_channels) {}

  // Must stay declared before the chip, which is constructed from it.
  standin::Panel panel;
  standin::TouchChip chip;
  int channel_count;
};

struct Host {
  int work_left = work_allowed;
  TouchConfigFile config;
  Damage damage;

  standin::FrameForm form = standin::FrameForm::block_list;
  std::optional<Hardware> hardware;
  uint32_t scan_rate = 120;
  ByteString more_sections;  // for the next scans

  bool frames_are_sound = true;  // all that the library has been given
  ByteString last_frame;         // that it has sent back
};

Host* current = nullptr;  // the callbacks carry no context

int VEXA_CALL on_packet(int, const uint8_t* packet, int length) {
  constexpr uint16_t frame_id = 0x0800;
  inspect(packet, length);
  const Bytes bytes(packet, length);
  // The packet's id is the 16-bit word at byte 2; packets with another id are only inspected.
  if (WireReader(bytes).seek(2).u16() != frame_id) return 0;
  current->last_frame.assign(bytes.begin(), bytes.end());
  // Damaged, extended or replayed input could itself explain a malformed frame, so the check
  // applies only while the library has had none.
  if (current->frames_are_sound && !standin::parse_frame_report(bytes)) {
    report_finding("a sound frame has come back malformed");
  }
  return 0;
}

void VEXA_CALL on_line(const char*) {}

// The chip that the configuration describes, or the nearest that there can be.
void build_hardware(Host& host) {
  // Falls back to the sample's value if the script has not set the id, then clamps: 500 set for
  // 0x100 gives 128 rows.
  const auto value = [&](uint32_t id, int of_sample, int lowest, int highest) {
    return std::clamp(host.config.value_of(id, of_sample), lowest, highest);
  };
  const int rows = value(0x100, 32, 1, 128);
  const int columns = value(0x101, 20, 1, 128);
  // Replaces any earlier panel and chip, so their state does not outlast a new start.
  host.hardware.emplace(
      rows, columns,
      standin::TouchChipSettings{.extra_rows = value(0x10F, 1, 0, 16),
                                 .profiles = value(0x1800, 0, 0, 1) || value(0x180E, 0, 0, 1),
                                 .self_channels = value(0x1600, 0, 0, 16),
                                 .samples_per_channel = value(0x1608, 0, 0, 2) == 1 ? 1 : rows,
                                 .form = host.form});
}

void start(Host& host, Step&) {
  host.work_left -= work_of_start;
  // The exchange empties the pending damage, so it strikes once. It alters only the file's bytes:
  // the chip is built from the values that the script set. The file has to be in place before
  // TouchInit is given its path.
  platform::replace_file(config_path,
                         std::exchange(host.damage, {}).applied_to(host.config.bytes()));
  build_hardware(host);
  TouchInit(0, on_packet, on_line, config_path);
}

void add_frame(Host& host, ByteString packet) {
  host.work_left -= work_of_frame + static_cast<int>(packet.size() / 2);
  TouchAddFrame(packet.data(), static_cast<int>(packet.size()));
  platform::sleep_ms(frame_time_ms);
}

void scan(Host& host, Step& step) {
  // Taken out once and applied to every frame of this scan, leaving nothing pending for the next.
  const Damage damage = std::exchange(host.damage, {});
  const ByteString more_sections = std::exchange(host.more_sections, {});
  // Once false, this stays false for the rest of the script, as the library may carry the effect
  // into later frames.
  host.frames_are_sound &= damage.empty() && more_sections.empty();
  // The budget is checked before each frame, so the last one may take it below zero.
  for (int frames = step.integer(1, INT16_MAX); frames > 0 && host.work_left > 0; --frames) {
    standin::TouchFrame frame = host.hardware->chip.next_frame();
    frame.scan_rate = host.scan_rate;
    frame.more_sections = more_sections;
    add_frame(host, damage.applied_to(frame.packet()));
  }
}

void echo(Host& host, Step&) {
  // Even without damage, this frame comes from the library's output and not from the chip, so its
  // result is no longer checked.
  host.frames_are_sound = false;
  // The packet is passed by value, so on_packet can replace last_frame while the library is still
  // reading. Before any frame has come back, last_frame is empty.
  add_frame(host, std::exchange(host.damage, {}).applied_to(host.last_frame));
}

void add_sub_record(Host& host, Step& step) {
  const uint32_t section = step.bits();
  const uint32_t type = step.bits();
  const std::vector<uint32_t> words = step.rest<uint32_t>();
  const Bytes payload = wire_bytes(std::span(words));
  // Several of these lines before a scan add up in script order, each as a type record inside its
  // own section record.
  host.more_sections = standin::joined(
      {host.more_sections,
       standin::tagged(section, standin::tagged(type, {payload.begin(), payload.end()}))});
}

void send_command(const ByteString& packet) {
  TouchCommand(packet.data(), static_cast<int>(packet.size()));
}

void send_text(Host& host, Step& step) {
  constexpr const char* keywords[] = {"resetBaseline", "enableBaselineUpdate",
                                      "enableFrequencySearch", "disablePanelNormalization"};
  // The upper bound follows the table, so a keyword added there can be chosen at once. The line
  // "text 0 1" sends "resetBaseline 1" with a closing zero byte.
  std::string text = keywords[step.integer(0, std::size(keywords) - 1)];
  text += step.flag() ? " 1" : " 0";
  const ByteString packet =
      standin::joined({standin::words({TOUCH_COMMAND_TEXT}), {text.begin(), text.end()}, {0}});
  send_command(std::exchange(host.damage, {}).applied_to(packet));
}

void set_capture_mask(Host&, Step& step) {
  send_command(standin::words({TOUCH_COMMAND_CAPTURE_MASK, step.bits()}));
}

void set_form(Host& host, Step& step) {
  // Has to name the last enumerator, since the cast relies on the range ending there.
  constexpr auto last = standin::FrameForm::header_image;
  host.form = static_cast<standin::FrameForm>(step.integer(0, static_cast<int>(last)));
}

void obey(Host& host, Step& step) {
  // Read in its own statement because C++ leaves the evaluation order of arguments open, and the
  // two numbers could otherwise swap.
  const uint32_t frequency = step.bits();
  host.hardware->chip.obey(frequency, step.bits());
}

void press(Host& host, Step& step) {
  Hardware& hardware = *host.hardware;
  // Without channels the range below would run from 0 to -1.
  if (hardware.channel_count == 0) return;
  const int channel = step.integer(0, hardware.channel_count - 1);
  hardware.chip.press(channel, wrap16(step.bits()));
}

// These need no chip yet.
constexpr Verb<Host> preparing_verbs[] = {
    {"start", start},                // with the file so far, which takes the damage
    {"form", set_form},              // of the frames, from the next start
    {"sub_record", add_sub_record},  // SECTION TYPE WORD32...: in the frames of the next scan
    {"echo", echo},                  // the last frame that came back goes in again, with the damage
    {"text", send_text},             // COMMAND ON: takes the damage
    {"capture", set_capture_mask},   // MASK
    {"raw_command", [](Host&, Step& step) { send_command(step.rest<uint8_t>()); }},
    {"rate", [](Host& host, Step& step) { host.scan_rate = step.bits(); }},
    {"wait", [](Host&, Step& step) { platform::sleep_ms(step.integer(0, 6000)); }},
};

// These use the hardware unchecked, so they may be played only after a start has built it.
constexpr Verb<Host> chip_verbs[] = {
    {"scan", scan},    // FRAMES: each takes the damage
    {"obey", obey},    // FREQUENCY KIND
    {"press", press},  // CHANNEL COUNTS
    {"baseline", [](Host& host, Step&) { host.hardware->chip.send_baseline(); }},
};

void play(Host& host, Step step) {
  // The first taker ends the line, so a verb known to the damage or the configuration hides one of
  // the same name further on.
  if (host.damage.collect(step) || host.config.play(step)) return;
  // Before the first start, lines for the panel or the chip are dropped here.
  if (play_step(preparing_verbs, host, step) || !host.hardware) return;
  if (!play_on_panel(host.hardware->panel, step)) play_step(chip_verbs, host, step);
}

}  // namespace

void play_touch_script(std::string_view script) {
  Host host;
  current = &host;
  for (const std::string& line : split_lines(script)) {
    if (host.work_left > 0) play(host, Step(line));
  }
  // Unloads while the host still exists, because the callbacks reach it through the global
  // pointer.
  unload_library();
}

}  // namespace vexa::fuzz
