/*
 * Plays a script of text lines against the linked engine, with a simulated panel and chip behind
 * its callbacks. Each line becomes a Step, which play offers to the damage, then to the preparing
 * verbs, the panel and the chip. What the engine sends reaches the chip through on_packet, and
 * replies and scanned frames go back through deliver. The callbacks find their Host through
 * current. Damage gathers in the Host until a verb that uses it takes it. play_engine_script
 * drives all this and unloads the engine while the Host still exists.
 */
#include "fuzz/targets/engine_host.h"

#include <optional>
#include <utility>

#include "common/fixed_point.h"
#include "fuzz/script/damage.h"
#include "fuzz/script/scene.h"
#include "fuzz/simulation/simulation.h"
#include "fuzz/target.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/process.h"
#include "standins/chip/chip.h"
#include "vexa/engine.h"

namespace vexa::fuzz {
namespace {

using standin::ChipKind;

constexpr uint16_t interrupt_mode_id = 0x00DE;
constexpr uint32_t packet_time_ms = 1;
constexpr uint32_t frame_time_ms = 8;
constexpr uint32_t settle_time_ms = 500;

// A script ends when it has used up its work, counted in nodes scanned. There is enough for a whole
// tuning on a small panel.
constexpr int work_allowed = 150'000;
constexpr int work_of_packet = 10;
// A tenth of the allowance, so about ten starts, loads, imports or panels end a script.
constexpr int work_of_load = 15'000;

struct Hardware {
  Hardware(ChipKind kind, int rows, int cols) : panel(rows, cols), chip(kind, panel) {}

  // Stays ahead of the chip, which is built from it: members are made in the order of their
  // declaration.
  standin::Panel panel;
  standin::Chip chip;
};

enum class Callback { send, report, log };

struct Host {
  std::vector<std::string> lines;
  size_t next_line = 0;
  int work_left = work_allowed;

  std::optional<Hardware> hardware;
  Damage damage;
  Damage reply_damage;
  int sound_replies = 0;  // before the damaged one
  bool grants_frame_head = true;
  bool hurried = false;  // the engine's thread gets no turn between steps

  // A step that waits to be played from inside a callback.
  std::optional<Step> nested_step;
  Callback nesting_callback = Callback::send;
  int callbacks_before_nesting = 0;
};

Host* current = nullptr;  // the callbacks carry no context

void play(Host& host, Step step);

// Only calls of the chosen callback count: with callbacks_before_nesting at 2, the third one plays
// the step. The step leaves the host before it is played, so a callback that it causes cannot play
// it again.
void on_callback(Host& host, Callback callback) {
  if (!host.nested_step || callback != host.nesting_callback) return;
  if (host.callbacks_before_nesting-- == 0) play(host, *std::exchange(host.nested_step, {}));
}

// A frame-ready packet goes in as an interrupt that carries only its byte at offset 4. Other
// packets go in whole.
void deliver(const ByteString& packet) {
  if (WireReader(packet).u16() == standin::frame_ready_id) {
    Tessell_Interrupt(WireReader(packet).seek(4).u8());
  } else {
    Tessell_CopyData(packet.data(), static_cast<int>(packet.size()));
  }
}

// The count goes down only while damage waits: with sound_replies at 2, two replies pass as they
// are, the third is damaged and later ones are sound again.
void deliver_reply(Host& host, const ByteString& reply) {
  const bool is_sound = host.reply_damage.empty() || host.sound_replies-- > 0;
  deliver(is_sound ? reply : std::exchange(host.reply_damage, {}).applied_to(reply));
}

// The reply is delivered before this returns, so the engine receives it while still inside its own
// send. The sleep gives other threads a turn in the middle of that send, and a nested step may
// play there too.
int VEXA_CALL on_packet(const uint8_t* packet, int length) {
  Host& host = *current;
  inspect(packet, length);
  host.work_left -= work_of_packet;
  platform::sleep_ms(packet_time_ms);
  on_callback(host, Callback::send);

  const Bytes bytes(packet, length);
  // Refused before the chip sees the packet, so the chip's state does not change.
  if (!host.grants_frame_head && WireReader(bytes).u16() == interrupt_mode_id) return -1;
  const standin::Chip::Answer answer = host.hardware->chip.receive(bytes);
  if (!answer.reply.empty()) deliver_reply(host, answer.reply);
  return answer.accepted ? 0 : -1;
}

int VEXA_CALL on_report(int, const uint8_t* report, int length) {
  inspect(report, length);
  on_callback(*current, Callback::report);
  return 0;
}

void VEXA_CALL on_line(const char* line) {
  if (std::string_view(line).starts_with("Error|Tessell: Tessell error: ")) {
    report_finding("an exception was thrown");
  }
  on_callback(*current, Callback::log);
}

// The host has only one thread of its own, and no other may wait for the rest to settle.
void let_engine_work(const Host& host) {
  if (!host.hurried && is_first_thread()) settle(settle_time_ms);
}

// A panel of the size that the engine expects, or the nearest that the chip can have.
void build_hardware(Host& host) {
  const standin::Configuration& sample = sample_configuration();
  Tessell_LoadTLConfig(sample.path().c_str());
  const std::vector<uint32_t> record = exported_record();
  const standin::Wiring channels = sample.wiring();
  // Keeps a count between 1 and the channels there are. With 40 channels, 300 gives 40, an empty
  // record gives 1, and a word above INT_MAX turns negative as an int and gives 1 too.
  const auto lines = [&](size_t word, size_t most) {
    return std::clamp<int>(record.empty() ? 0 : record[word], 1, static_cast<int>(most));
  };
  host.hardware.emplace(sample.kind(), lines(0, channels.drive.size()),
                        lines(1, channels.sense.size()));
}

// The hardware comes before Tessell_Init, since on_packet uses it without asking whether it is
// there. Later starts keep the same panel and chip, even if the file has changed.
void start(Host& host, Step&) {
  host.work_left -= work_of_load;
  if (!host.hardware) build_hardware(host);
  Tessell_Init(on_packet, on_report, on_line, "");
}

void install_panel(Host& host, Step& step) {
  host.work_left -= work_of_load;
  standin::Configuration config = sample_configuration();
  const standin::Wiring channels = config.wiring();
  const int rows = step.integer(1, static_cast<int>(channels.drive.size()));
  const int cols = step.integer(1, static_cast<int>(channels.sense.size()));
  const int split_rows = config.kind() == ChipKind::vx3310 ? 0 : step.integer(0, rows);
  install_file(config.set_panel(rows, cols, split_rows).file());
}

// Damages the file as it now is, not the sample, so this can follow a panel step or an earlier
// damage_file.
void damage_file(Host& host, Step&) {
  ByteString file;
  platform::read_file(sample_configuration().path(), file);
  install_file(std::exchange(host.damage, {}).applied_to(std::move(file)));
}

void load_file(Host& host, Step&) {
  host.work_left -= work_of_load;
  Tessell_LoadTLConfig(sample_configuration().path().c_str());
}

// The step's number goes in front as the count, whether or not it fits the record. Damage works on
// bytes, and an incomplete last word is dropped: 10 bytes give 2 words.
void import_record(Host& host, Step& step) {
  host.work_left -= work_of_load;
  std::vector<uint32_t> record = exported_record();
  record.insert(record.begin(), step.bits());
  const Bytes sound = wire_bytes(std::span(record));
  const ByteString bytes = std::exchange(host.damage, {}).applied_to({sound.begin(), sound.end()});
  std::vector<uint32_t> words(bytes.size() / sizeof(uint32_t));
  WireReader(bytes).array(std::span(words));
  Tessell_SetConfig(words.data(), static_cast<int>(words.size()));
}

void install_firmware(Host&, Step& step) {
  platform::replace_file(platform::host_directory() + "vx3330.bin",
                         ByteString(step.integer(0, UINT16_MAX)));
}

// A packet of an id, a length in units of so many bytes, and the words.
ByteString headed_packet(Host& host, Step& step, size_t length_unit) {
  const uint16_t id = low16(step.bits());
  const std::vector<uint16_t> words = step.rest<uint16_t>();
  ByteString packet(4 + 2 * words.size());
  WireWriter(packet).seek(4).array(std::span(words));
  if (!host.damage.empty() && words.empty()) {
    packet = std::exchange(host.damage, {}).applied_to(std::move(packet));
  }
  WireWriter(packet).u16(id).u16(low16((packet.size() - 4) / length_unit));
  return packet;
}

void send_command(const ByteString& packet) {
  Tessell_Ctrl(packet.data(), static_cast<int>(packet.size()));
}

// The damage is taken once and applied afresh to each frame. A frame of 20 by 25 nodes costs 510,
// and packets that the engine sends meanwhile cost more, so a large count ends when the work does.
void scan(Host& host, Step& step) {
  const Damage damage = std::exchange(host.damage, {});
  for (int frames = step.integer(1, INT16_MAX); frames > 0 && host.work_left > 0; --frames) {
    Hardware& hardware = *host.hardware;
    host.work_left -= work_of_packet + hardware.panel.rows() * hardware.panel.cols();
    const standin::ChipPacket packet = hardware.chip.scan();
    if (!packet.empty()) deliver(damage.applied_to(packet));
    // The engine finishes with this frame before the clock moves on to the next. In a hurry both
    // pauses are left out, and frames pile up on the engine's threads.
    let_engine_work(host);
    if (!host.hurried) platform::sleep_ms(frame_time_ms);
  }
}

void set_faults(Host& host, Step& step) {
  constexpr int most_failures = 3;
  // A 0 in the script means no such fault, so a fault on the word 0 itself cannot be asked for.
  const auto word_unless_0 = [&] {
    const uint16_t word = low16(step.bits());
    return word == 0 ? std::nullopt : std::optional(word);
  };
  // A braced list is evaluated from left to right, so the step's numbers are read in the order
  // written here. Plain function arguments would have no fixed order.
  host.hardware->chip.set_faults({step.flag(), step.flag(), word_unless_0(), word_unless_0(),
                                  step.integer(0, most_failures), step.integer(0, most_failures),
                                  step.integer(0, most_failures)});
}

// Sets the gathered damage aside, so that later steps can gather their own. Reply damage that was
// still waiting is lost.
void damage_reply(Host& host, Step& step) {
  host.reply_damage = std::exchange(host.damage, {});
  host.sound_replies = step.integer(0, UINT8_MAX);
}

// Takes the next line out of the script, so the main loop does not play it as well. It replaces a
// nested step that is still waiting.
void nest_next_step(Host& host, Step& step) {
  if (host.next_line == host.lines.size()) return;
  host.nesting_callback = static_cast<Callback>(step.integer(0, static_cast<int>(Callback::log)));
  host.callbacks_before_nesting = step.integer(0, UINT8_MAX);
  host.nested_step.emplace(host.lines[host.next_line++]);
}

// These need no chip yet.
constexpr Verb<Host> preparing_verbs[] = {
    {"start", start},
    {"panel", install_panel},        // ROWS COLUMNS SPLIT_ROWS: a sound file for that panel
    {"damage_file", damage_file},    // takes the damage
    {"load", load_file},             // the engine's own file
    {"import", import_record},       // COUNT: the exported record, with the damage
    {"firmware", install_firmware},  // BYTES
    {"damage_reply", damage_reply},  // SOUND_REPLIES: the one after those takes the damage
    {"inside", nest_next_step},      // CALLBACK CALLS: the next step, after so many of its calls
    {"frame_head", [](Host& host, Step& step) { host.grants_frame_head = step.flag(); }},
    {"hurry", [](Host& host, Step& step) { host.hurried = step.flag(); }},
    {"wait", [](Host&, Step& step) { platform::sleep_ms(step.integer(0, 6000)); }},
    // ID WORD...; without words, the damage makes the packet's body
    {"command", [](Host& host, Step& step) { send_command(headed_packet(host, step, 2)); }},
    {"packet", [](Host& host, Step& step) { deliver(headed_packet(host, step, 1)); }},
    // BYTE...
    {"raw_command", [](Host&, Step& step) { send_command(step.rest<uint8_t>()); }},
    {"raw_packet", [](Host&, Step& step) { deliver(step.rest<uint8_t>()); }},
};

constexpr Verb<Host> chip_verbs[] = {
    {"scan", scan},          // FRAMES: each takes the damage
    {"faults", set_faults},  // as standin::Faults lists them
    {"chip_reset", [](Host& host, Step&) { host.hardware->chip.signal_reset(); }},
    {"hsync", [](Host& host, Step& step) { host.hardware->chip.set_hsync(step.flag()); }},
};

// Without hardware a step gets no further than the preparing verbs, so a scan before the first
// start does nothing. The verbs after that check rely on it and use the hardware directly.
void play(Host& host, Step step) {
  if (host.damage.collect(step) || play_step(preparing_verbs, host, step)) return;
  if (!host.hardware || play_on_panel(host.hardware->panel, step)) return;
  play_step(chip_verbs, host, step);
}

// An answer of 0 picks the chip. If neither pair of numbers gets one, it is nr50.
ChipKind linked_chip() {
  if (Tessell_CheckTLCompatibility(11, 1) == 0) return ChipKind::vx3310;
  return Tessell_CheckTLCompatibility(12, 2) == 0 ? ChipKind::vx3330 : ChipKind::nr50;
}

}  // namespace

const standin::Configuration& sample_configuration() {
  static const standin::Configuration sample(linked_chip());
  return sample;
}

void install_file(Bytes contents) {
  platform::replace_file(sample_configuration().path(), contents);
}

void install_sample_file() {
  static const ByteString contents = sample_configuration().file();
  install_file(contents);
}

// The words are copied, so the result stays usable after another load. A failed call gives an
// empty record.
std::vector<uint32_t> exported_record() {
  uint32_t* words = nullptr;
  int count = 0;
  if (Tessell_GetConfig(&words, &count) != 0) return {};
  return {words, words + count};
}

void play_engine_script(std::string_view script) {
  static const platform::Module cipher("SealLib.dll");  // or each input would load it anew
  if (!platform::file_size(sample_configuration().path())) install_sample_file();

  Host host{split_lines(script)};
  current = &host;
  while (host.next_line < host.lines.size() && host.work_left > 0) {
    play(host, Step(host.lines[host.next_line++]));
    let_engine_work(host);
  }
  // Dropped first, so that a callback during the shutdown below cannot play another step.
  host.nested_step.reset();
  Tessell_Init(nullptr, nullptr, nullptr, nullptr);
  unload_library();
}

}  // namespace vexa::fuzz
