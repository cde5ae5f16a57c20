// The three ways out of the engine. Any thread may use them, and a callback may call the exports:
// the locks under which one can run, a load's and a register read's, let their holder in again.
#pragma once

#include "Tessell2/sizes.h"
#include "common/wire.h"
#include "vexa/engine.h"

namespace vexa::engine {

struct Callbacks {
  TessellSendCallback send_cb = nullptr;
  TessellReportCallback report_cb = nullptr;
  TessellLogCallback log_cb = nullptr;
};

void store_callbacks(const Callbacks& callbacks);

// Waits until no other thread is inside a callback, or for the time-out.
void await_callbacks(uint32_t timeout_ms);

// Whether the calling thread has come here from one of the callbacks.
bool inside_callback();

// Hands an EnginePacket to `send_cb`. Returns its result, or -1 without one.
int send_packet(Bytes packet);
int send_packet(std::initializer_list<uint16_t> words);

inline constexpr size_t max_report_words = 4095;

// Hands an EngineReport {id, word count, words...} to `report_cb`, behind a zero word. Returns its
// result, or -1 without one or for more than max_report_words.
int send_report_to_host(Words report);
int send_report_to_host(std::initializer_list<uint16_t> report);
// The same for a report in two pieces, which saves the caller a copy.
int send_report_to_host(std::initializer_list<uint16_t> head, Bytes body);

bool has_log_callback();
void send_log_line(const char* line);

}  // namespace vexa::engine
