#pragma once

#include "common/wire.h"

namespace vexa::engine {

struct Engine;

// Takes a host command packet, on the host's thread: {id} or {id, word count, words...}. Carries
// out what goes straight to the board, and passes the rest on. Returns -1 for a malformed packet or
// a failed register read, otherwise 0.
int handle_host_packet(Engine& engine, Bytes packet);

}  // namespace vexa::engine
