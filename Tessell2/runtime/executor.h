#pragma once

#include "Tessell2/runtime/chip_link.h"

namespace vexa::engine {

struct Execution {
  // The used length of the response that was queued; 0 if no record gave one; -1 if the ring was
  // full.
  int result = 0;
  // The first failure of a register write, or 0. The records behind it still ran.
  int write_error = 0;
};

// Runs the requests of a message against the chip, in order, and queues their answers as one
// message. When it returns they are on the ring, or will never be. Once the engine has been told
// to stop, the remaining requests are skipped.
Execution execute_message(ChipLink& link, const EngineMessage& message);

}  // namespace vexa::engine
