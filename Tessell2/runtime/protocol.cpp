/*
 * Builds the short replies to the host, each a report id, a count of the words that follow, and
 * those words.
 */
#include "Tessell2/runtime/protocol.h"

#include "Tessell2/runtime/callbacks.h"

namespace vexa::engine {

void send_mode_reply(uint16_t mode) { send_report_to_host({report_id::mode, 1, mode}); }

void send_refusal() { send_report_to_host({report_id::refusal, 0}); }

void send_config_status_report() {
  constexpr uint16_t configuration_changed = 0x1F10;
  send_report_to_host({report_id::configuration_status, 1, configuration_changed});
}

}  // namespace vexa::engine
