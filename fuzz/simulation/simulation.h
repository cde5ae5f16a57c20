// The fuzzers link this in place of the platform's clock, threads, locks, events and files.
//
// Threads take turns on the one real thread, and each keeps its turn until it waits. Time passes
// only when all of them wait, and then at once. So a library runs whole, behind its exports, with
// no sleep, and does the same every time. Files are kept in memory.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sync.h"

namespace vexa::fuzz {

// Ends the process with a finding.
[[noreturn]] void report_finding(const char* what);

// Gives the other threads their turns until the condition holds. False after the time-out. It is a
// finding if no thread can ever go on.
bool wait_until(const std::function<bool()>& condition,
                uint32_t timeout_ms = platform::wait_forever);

// The one on which libFuzzer runs the input.
bool is_first_thread();

// For the first thread: waits until every other one waits without a time-out.
void settle(uint32_t timeout_ms);

// Between two inputs. It is a finding if a thread still runs.
void reset_threads_and_clock();
void remove_files();

}  // namespace vexa::fuzz
