// A library with the exports of an engine and of a touch library, which only tells of each call.
#pragma once

#include <functional>

#include "common/wire.h"
#include "vexa/engine.h"

struct ProbeListener {
  // Gets the export's name, and its bytes or its arguments as bytes. Returns the export's result.
  std::function<int(const char* name, vexa::Bytes bytes)> on_call;

  // What the last start was given.
  TessellSendCallback send = nullptr;
  TessellReportCallback report = nullptr;
  TessellLogCallback log = nullptr;
};

VEXA_API void VEXA_CALL Probe_Listen(ProbeListener* listener);
