#pragma once

#include "ZNR50H/runtime/library.h"

namespace vexa::touch {

// Runs the NUL-terminated command in `payload` between two frames, and sends the reply on the
// caller's thread. False after a failure reply.
bool handle_text_command(Library& library, Bytes payload);

}  // namespace vexa::touch
