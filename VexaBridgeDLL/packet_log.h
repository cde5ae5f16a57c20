// An engine's packets as log lines. A null callback costs nothing.
#pragma once

#include "common/wire.h"
#include "vexa/bridge.h"

namespace vexa::bridge {

void log_sent_packet(LogCallback log, Bytes packet, bool failed);
// Shows the packet's length field in words, as the engine's own packets count it.
void log_received_packet(LogCallback log, Bytes packet);

}  // namespace vexa::bridge
