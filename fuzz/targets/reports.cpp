// HID reports into the bridge. The board is the stand-in's firmware, with reports of the script's
// among its own; the libraries behind the bridge only read what they are given.
#include <deque>
#include <utility>

#include "common/fixed_point.h"
#include "common/format.h"
#include "fuzz/script/damage.h"
#include "fuzz/simulation/simulation.h"
#include "fuzz/target.h"
#include "platform/module.h"
#include "platform/posix/hid_bus.h"
#include "standins/board/firmware.h"
#include "vexa/bridge.h"
#include "vexa/engine.h"
#include "vexa/touch.h"

namespace vexa::fuzz {
namespace {

// Plays a script of text lines against the bridge, with a simulated board on its HID bus and stub
// libraries behind it. What the bridge writes reaches the firmware through take_output; answers
// and the script's own reports queue in the board's reads until give_input hands them out. The bus
// functions, stubs and callbacks that need the Host find it through current. Writes and queued
// reports use up reports_left, which bounds the script. play_script lets the other threads settle
// after each line and unloads the library while the Host still exists.
constexpr uint8_t data_code = 0xCA;
constexpr size_t data_head_size = 5;
constexpr uint32_t settle_time_ms = 100;
constexpr int reports_allowed = 2000;  // in both directions; a script ends after them

struct Board {
  bool is_hid;
  uint16_t report_length;
  // Must stay below is_hid, which its initialiser reads: members are set in the order of their
  // declaration.
  standin::Firmware firmware{is_hid, 2, 0};
  std::deque<ByteString> reads;  // what each of the next reads gives
  bool interrupted = false;
};

struct Host {
  int reports_left = reports_allowed;
  std::optional<Board> board;
  Damage damage;
  Damage answer_damage;
  int sound_answers = 0;  // before the damaged one
  bool takes_writes = true;
  bool joins_reports = false;  // one read gives all that are waiting
  TessellSendCallback send_to_chip = nullptr;
  std::optional<Step> nested_step;  // for the next data callback
};

Host* current = nullptr;  // the callbacks carry no context

void play(Host& host, Step step);

// The board.

void send_report(Host& host, ByteString report) {
  Board& board = *host.board;
  --host.reports_left;
  // A joined report extends the last waiting read, so two of 64 bytes become one read of 128.
  // Otherwise each report gets a read of its own.
  if (!host.joins_reports || board.reads.empty()) board.reads.emplace_back();
  board.reads.back().insert(board.reads.back().end(), report.begin(), report.end());
}

// Pads with zeros up to the board's report length, or cuts off what lies beyond it.
ByteString whole_report(const Host& host, ByteString start) {
  start.resize(host.board->report_length);
  return start;
}

// Replies, packet pieces and feature reports share one count, which goes down only while damage
// waits. With sound_answers at 2, the third of them is damaged and later ones are sound again.
ByteString as_answer(Host& host, ByteString report) {
  if (host.answer_damage.empty() || host.sound_answers-- > 0) return report;
  return std::exchange(host.answer_damage, {}).applied_to(std::move(report));
}

// Splits a packet into numbered reports. With reports of 64 bytes a piece holds 59, so 120 bytes
// go out as 59, 59 and 2. An empty packet sends nothing.
void send_packet(Host& host, Bytes packet) {
  const size_t capacity =
      std::clamp<size_t>(host.board->report_length, data_head_size + 1, UINT8_MAX) - data_head_size;
  // The index and the count are one byte each, so there are at most 255 pieces and the rest of a
  // longer packet is dropped.
  const size_t count = std::min<size_t>((packet.size() + capacity - 1) / capacity, UINT8_MAX);
  WireReader rest(packet);
  for (size_t index = 0; index < count; ++index) {
    const Bytes piece = rest.bytes(std::min(capacity, rest.remaining()));
    ByteString report{standin::input_report_id, low8(data_head_size + piece.size()), data_code,
                      low8(index), low8(count)};
    report.insert(report.end(), piece.begin(), piece.end());
    send_report(host, as_answer(host, whole_report(host, std::move(report))));
  }
}

// Writes fail once the allowance is used up, so a bridge that keeps writing gets no more answers.
// The reply is queued ahead of the ready status, which follows only a command that turns the power
// on.
bool take_output(Bytes report, uint32_t) {
  constexpr uint8_t ready_status[] = {0, 0, 0xA0, 0x01, 1, 0, 0x20, 0};
  Host& host = *current;
  if (--host.reports_left < 0 || !host.takes_writes) return false;
  const standin::Reaction reaction = host.board->firmware.take(report);
  if (const auto& reply = reaction.reply) {
    send_report(host, as_answer(host, whole_report(host, {reply->begin(), reply->end()})));
  }
  if (reaction.power.value_or(false)) send_packet(host, ready_status);
  return true;
}

// Damage may change the length. What is too long is cut, a short answer leaves the end of the
// buffer as it was, and an empty one makes the request fail.
bool give_feature(MutableBytes report) {
  ByteString sound(report.size());
  current->board->firmware.give_feature(sound);
  const ByteString given = as_answer(*current, std::move(sound));
  std::copy_n(given.begin(), std::min(given.size(), report.size()), report.begin());
  return !given.empty();
}

std::optional<size_t> give_input(MutableBytes buffer) {
  // Refers to the optional and not to the Board in it, so each check looks at the board that is
  // there at that moment.
  std::optional<Board>& board = current->board;
  wait_until([&] { return board->interrupted || !board->reads.empty(); });
  // An interrupt wins over waiting reports, which stay queued. It is cleared here, so it ends one
  // read and the next can wait again.
  if (std::exchange(board->interrupted, false)) return std::nullopt;

  ByteString& input = board->reads.front();
  const size_t size = std::min(input.size(), buffer.size());
  std::copy_n(input.begin(), size, buffer.begin());
  // What did not fit stays for the next read: 64 bytes into a buffer of 40 leave 24.
  input.erase(input.begin(), input.begin() + size);
  if (input.empty()) board->reads.pop_front();
  return size;
}

// The board shows up under just one interface class, so a search of the other finds nothing.
std::vector<platform::DeviceInterface> list_board(platform::InterfaceClass interface_class) {
  if (current->board->is_hid != (interface_class == platform::InterfaceClass::hid)) return {};
  return {{"board", format_text("VID_%04X&PID_%04X", VEXA_BOARD_VENDOR_ID, VEXA_BOARD_PRODUCT_ID)}};
}

std::optional<platform::HidEndpoint> open_board(const std::string&) {
  const uint16_t length = current->board->report_length;
  return platform::HidEndpoint{{VEXA_BOARD_VENDOR_ID, VEXA_BOARD_PRODUCT_ID},
                               u"STANDIN00",
                               {length, length},
                               take_output,
                               give_feature,
                               give_input,
                               [] { current->board->interrupted = true; }};
}

// The libraries.

template <typename Byte>
int VEXA_CALL take_bytes(Byte* bytes, int length) {
  inspect(bytes, length);
  return 0;
}

int VEXA_CALL take_interrupt(int) { return 0; }

// Keeps the bridge's send callback, with which engine_packet steps later play the engine's part.
int VEXA_CALL start_engine(TessellSendCallback send, TessellReportCallback, TessellLogCallback,
                           const char*) {
  current->send_to_chip = send;
  return 0;
}

int VEXA_CALL start_touch_library(int, TouchSendCallback, TouchLogCallback, const char*) {
  return 0;
}

// The host.

void VEXA_CALL on_line(const char*) {}

// Follows the pointer in each record, so that the sanitizer sees whether its target is still
// alive.
void VEXA_CALL on_touches(const TouchRecord* records, int count) {
  for (const TouchRecord& record : std::span(records, count)) {
    inspect(record.extra, sizeof *record.extra);
  }
}

// The nested step is played before the data is read, so the check also covers whether the data
// survives that step. It is taken out first, so a data callback inside it does not play it again.
void VEXA_CALL on_data(const uint8_t* data, int length) {
  if (current->nested_step) play(*current, *std::exchange(current->nested_step, {}));
  inspect(data, length);
}

// A HID length of 0 means a board that is not on HID, with reports of 64 bytes for kind 0 and 255
// for kind 1.
void connect(Host& host, Step& step) {
  constexpr uint16_t board_report_lengths[] = {64, 255};  // by the kind of bridge
  const int kind = step.flag();
  const auto hid_report_length = static_cast<uint16_t>(step.integer(0, 1024));
  const TouchReportCallback touches = step.flag() ? nullptr : on_touches;

  // The old board is replaced only after the disconnect, and the new one must be in place before
  // Vexa_Connect, since list_board and open_board describe it.
  Vexa_Disconnect(0);
  host.board.emplace(Board{hid_report_length != 0,
                           hid_report_length ? hid_report_length : board_report_lengths[kind]});
  Vexa_Initialize(VEXA_BOARD_PRODUCT_ID, VEXA_BOARD_VENDOR_ID, 0, 0, 0, 0, kind, on_line, touches,
                  on_data);
  Vexa_Connect(0, nullptr, 1);
}

ByteString damaged_bytes(Host& host, Step& step) {
  return std::exchange(host.damage, {}).applied_to(step.rest<uint8_t>());
}

// The report is brought to full length before the damage, so damage can still make it shorter or
// longer than the board's reports.
void send_raw_report(Host& host, Step& step) {
  const ByteString report = whole_report(host, step.rest<uint8_t>());
  send_report(host, std::exchange(host.damage, {}).applied_to(report));
}

void send_command(Host& host, Step& step) {
  const ByteString command = damaged_bytes(host, step);
  Vexa_SendCmd(0, command.data(), static_cast<int>(command.size()));
}

// Does nothing until start_engine has stored the callback.
void send_engine_packet(Host& host, Step& step) {
  const ByteString packet = damaged_bytes(host, step);
  if (host.send_to_chip) host.send_to_chip(packet.data(), static_cast<int>(packet.size()));
}

// The address can lie just outside 16 bits on either side, and an image near the top can run past
// 0x10000. The image is all zeros; only its place and length vary.
void flash(Host&, Step& step) {
  const int address = step.integer(-1, 0x10000);
  const ByteString image(step.integer(0, 1024));
  const int length = static_cast<int>(image.size());
  Vexa_EnterBootLoader(0, step.integer(0, 1));
  Vexa_Flash(0, address, image.data(), length);
  Vexa_ReadFlashCRC(0, address, length);
  Vexa_ExitBootLoader(0);
}

void damage_answer(Host& host, Step& step) {
  host.answer_damage = std::exchange(host.damage, {});
  host.sound_answers = step.integer(0, UINT8_MAX);
}

// These need no board yet.
constexpr Verb<Host> preparing_verbs[] = {
    {"connect", connect},  // BRIDGE_KIND HID_REPORT_LENGTH NO_TOUCH_CALLBACK; 0 is not by HID
    {"damage_answer", damage_answer},  // SOUND_ANSWERS: the report after those takes the damage
    {"writes", [](Host& host, Step& step) { host.takes_writes = step.flag(); }},
    {"join", [](Host& host, Step& step) { host.joins_reports = step.flag(); }},
};

// Those with BYTE... take the damage.
constexpr Verb<Host> board_verbs[] = {
    {"report", send_raw_report},            // BYTE...
    {"command", send_command},              // BYTE...
    {"engine_packet", send_engine_packet},  // BYTE...
    {"flash", flash},                       // ADDRESS LENGTH MODE
    {"packet", [](Host& host, Step& step) { send_packet(host, damaged_bytes(host, step)); }},
    {"engine", [](Host&, Step& step) { Vexa_LoadTessell(step.integer(0, 9), 0, ""); }},
    {"touch_library", [](Host&, Step& step) { Vexa_LoadTouchDLL(step.integer(0, 9), ""); }},
    {"power", [](Host&, Step& step) { Vexa_PowerChip(0, step.flag()); }},
    {"reset", [](Host&, Step&) { Vexa_ResetBridge(0); }},
    {"disconnect", [](Host&, Step&) { Vexa_Disconnect(0); }},
};

// Board verbs use host.board without a check, so they are skipped until the first connect. Damage
// gathers even before that.
void play(Host& host, Step step) {
  if (host.damage.collect(step) || play_step(preparing_verbs, host, step)) return;
  if (host.board) play_step(board_verbs, host, step);
}

// The step after the line `inside` is played from inside the next data callback.
void play_script(std::string_view script) {
  Host host;
  current = &host;
  bool nests = false;
  for (const std::string& line : split_lines(script)) {
    if (host.reports_left <= 0) break;
    const Step step(line);
    // Remembers for one line that inside was seen. That line itself goes to play, where no verb
    // matches it. After two in a row, the second is stored as the nested step, and the line after
    // it then takes its place.
    if (std::exchange(nests, step.is("inside"))) {
      host.nested_step = step;
    } else {
      play(host, step);
    }
    settle(settle_time_ms);
  }
  // A data callback during the unload must not play a leftover step.
  host.nested_step.reset();
  unload_library();
}

}  // namespace

// Has no invent_line, so new lines come from the seeds alone.
const Target target{play_script};

}  // namespace vexa::fuzz

VEXA_API const vexa::platform::HidBus vexa_hid_bus{vexa::fuzz::list_board, vexa::fuzz::open_board};

// In place of the platform's modules: every library is there, and has these exports.
namespace vexa::platform {

const bool nested_unload_keeps_code_mapped = false;

// The handle is merely a pointer that is not null while a script runs. Nothing is loaded, so the
// destructor has nothing to release.
Module::Module(const std::string&) : handle_(fuzz::current) {}
Module::~Module() = default;

Module::AnyFunction Module::find(const char* name) const {
  const std::string_view wanted = name;
  // The cast drops the function's type, so a stub must have the signature with which the bridge
  // calls that export.
  const auto any = [](auto* function) { return reinterpret_cast<AnyFunction>(function); };
  if (wanted == "Tessell_Init") return any(fuzz::start_engine);
  if (wanted == "Tessell_Interrupt") return any(fuzz::take_interrupt);
  if (wanted == "TouchInit") return any(fuzz::start_touch_library);
  if (wanted == "TouchAddFrame") return any(&fuzz::take_bytes<void>);
  if (wanted == "TouchCommand") return any(&fuzz::take_bytes<const void>);
  return any(&fuzz::take_bytes<const uint8_t>);  // no script calls the exports of other types
}

}  // namespace vexa::platform
