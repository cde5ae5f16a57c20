/*
 * Turns a line of text from the host into a change to the running TouchContext and answers with a
 * text packet. run_command() checks the text, finds the keyword in the table and runs its function
 * under the processing lock. The outcome comes back by value, so the reply is sent after the lock
 * is released.
 */
#include "ZNR50H/runtime/text_command.h"

#include <algorithm>
#include <string_view>

#include "common/format.h"

namespace vexa::touch {
namespace {

constexpr size_t max_command_length = 255;
constexpr size_t reply_packet_size = 512;
constexpr uint16_t reply_packet_id = 0x01F9;
constexpr int failure_code = -1;

struct Outcome {
  bool success = true;
  const char* message = "";
};
constexpr Outcome failure = {false};

Outcome reset_baseline(TouchContext& context, bool) {
  reset_touch_context(context);
  // The reset keeps the old baseline, so a new one has to be requested separately.
  context.rebaseline_requested = true;
  return {};
}

Outcome enable_baseline_update(TouchContext& context, bool on) {
  context.conditioner.update_mode = on ? BaselineUpdate::on : BaselineUpdate::frozen;
  return {};
}

// Asking for the setting already in force succeeds even during a search. A real change is refused
// until the search is over.
Outcome enable_frequency_search(TouchContext& context, bool on) {
  // The byte as the file gave it, so that a flag of 2 is not yet the 1 of on.
  if (context.config.search.enable.byte == on) return {};
  if (context.search.running != 0) {
    return {false,
            "Freq seach can not be disabled because one is currently being performed. Wait until "
            "it is finished."};
  }
  context.config.search.enable = on;
  context.search.probe_pending = false;
  return {};
}

Outcome disable_panel_normalization(TouchContext& context, bool on) {
  context.conditioner.normalization.disabled = on;
  return {};
}

struct Command {
  std::string_view keyword;
  Outcome (*run)(TouchContext& context, bool on);
};

// The first of these that occurs anywhere in the text decides.
constexpr Command commands[] = {
    {"resetBaseline", reset_baseline},
    {"enableBaselineUpdate", enable_baseline_update},
    {"enableFrequencySearch", enable_frequency_search},
    {"disablePanelNormalization", disable_panel_normalization},
};

Outcome run_command(Library& library, Bytes payload) {
  const size_t length = std::find(payload.begin(), payload.end(), 0) - payload.begin();
  // Without a terminator the search stops at the end, so length equals the payload's size. An
  // empty payload fails in the same way.
  if (length == payload.size() || length > max_command_length) return failure;
  const std::string_view text(reinterpret_cast<const char*>(payload.data()), length);
  // A '0' anywhere in the text means off, and text without one means on, even if it holds no
  // digit.
  const bool on = text.find('0') == text.npos;

  // Held until the command has run, so that the worker cannot process a frame with half of the
  // change, nor shutdown destroy the context.
  const platform::Guard guard(library.processing_lock);
  if (!library.processing.context) return failure;
  for (const Command& command : commands) {
    if (text.find(command.keyword) != text.npos) {
      return command.run(*library.processing.context, on);
    }
  }
  return failure;
}

// As a TextReplyPacket.
void send_reply(HostCallbacks& host, const std::string& text) {
  // Leaves room for one or two zero bytes. The 9 characters of "Success. " take 5 words and one
  // zero, while 10 characters take 6 words and two.
  const size_t words = text.size() / 2 + 1;  // with the terminator
  std::array<uint8_t, reply_packet_size> buffer;
  WireWriter packet(buffer);
  packet.u16(0).u16(reply_packet_id).u16(words);
  packet.array(std::span(text)).zeros(2 * words - text.size());
  host.send(packet.written());
}

}  // namespace

bool handle_text_command(Library& library, Bytes payload) {
  const Outcome outcome = run_command(library, payload);
  send_reply(library.host, outcome.success ? format_text("Success. %s", outcome.message)
                                           : format_text("Failed [error code %d]. %s", failure_code,
                                                         outcome.message));
  return outcome.success;
}

}  // namespace vexa::touch
