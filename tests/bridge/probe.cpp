/*
 * Turns each exported call into one on_call of the listener, passing the export's name and its
 * bytes, or its numbers as bytes, and hands the listener's result back to the caller. The listener
 * is a plain pointer that is not owned here, so Probe_Listen has to set it before another export
 * runs and it has to outlive those calls. The two init exports also store the callbacks they get
 * in the listener before they tell of the call, so on_call can already use them.
 */
#include "tests/bridge/probe.h"

#include <array>
#include <cstring>

#include "vexa/touch.h"

namespace {

ProbeListener* listener = nullptr;

int tell(const char* name, const void* bytes, int length) {
  return listener->on_call(name, {static_cast<const uint8_t*>(bytes), static_cast<size_t>(length)});
}

// A null text is told as an empty span, just like an empty one.
int tell_text(const char* name, const char* text) {
  return tell(name, text, text ? static_cast<int>(std::strlen(text)) : 0);
}

template <typename... Numbers>
int tell_numbers(const char* name, Numbers... numbers) {
  // Keeps the low byte of each number: 256 is told as 0 and -1 as 255.
  return listener->on_call(name, std::array{static_cast<uint8_t>(numbers)...});
}

}  // namespace

void VEXA_CALL Probe_Listen(ProbeListener* new_listener) { listener = new_listener; }

int VEXA_CALL Tessell_Init(TessellSendCallback send, TessellReportCallback report,
                           TessellLogCallback log, const char* path) {
  listener->send = send;
  listener->report = report;
  listener->log = log;
  return tell_text("Init", path);
}

int VEXA_CALL Tessell_CopyData(const uint8_t* packet, int length) {
  return tell("CopyData", packet, length);
}

int VEXA_CALL Tessell_Interrupt(int value) { return tell_numbers("Interrupt", value); }

int VEXA_CALL Tessell_GetConfig(uint32_t** record, int* word_count) {
  // Reads through both pointers, so the caller must pass a record of at least one word; only its
  // first word is told.
  return tell_numbers("GetConfig", **record, *word_count);
}

int VEXA_CALL Tessell_SetConfig(const uint32_t* record, int word_count) {
  return tell_numbers("SetConfig", *record, word_count);
}

int VEXA_CALL Tessell_Ctrl(const uint8_t* packet, int length) {
  return tell("Ctrl", packet, length);
}

int VEXA_CALL Tessell_CheckTLCompatibility(int generation, int engine_type) {
  return tell_numbers("CheckTLCompatibility", generation, engine_type);
}

int VEXA_CALL Tessell_LoadTLConfig(const char* path) { return tell_text("LoadTLConfig", path); }

int VEXA_CALL TouchInit(int mode, TouchSendCallback send, TouchLogCallback log, const char* path) {
  // The touch library's send callback takes the report slot; the send slot keeps what an earlier
  // Tessell_Init left.
  listener->report = send;
  listener->log = log;
  return tell_text(mode == 0 ? "TouchInit" : "TouchInit with a mode", path);
}

int VEXA_CALL TouchAddFrame(void* packet, int length) { return tell("AddFrame", packet, length); }

int VEXA_CALL TouchCommand(const void* packet, int length) {
  return tell("Command", packet, length);
}
