// Counts the instructions and heap allocations that a frame costs. scripts/bench asks a benchmark
// program for its cases, then runs each under callgrind.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vexa::bench {

struct Case {
  std::string name;
  int nodes;
  int instruction_limit;    // for a frame; 0 for none
  std::string scales_from;  // an earlier case whose cost for each node must not be exceeded
  // Prepares its frames and its library, calls measure() once, and says whether the library did
  // the work that it was meant to.
  std::function<bool()> run;
};

inline constexpr int measured_frames = 200;

// Calls play(0) to play(measured_frames - 1), each of which returns when its frame is done. All
// that any thread does meanwhile counts, so the frames should have been made beforehand.
void measure(const std::function<void(int frame)>& play);

// The whole of main(): lists the cases, or runs the one that the argument names.
int run_cases(int argc, char** argv, const std::vector<Case>& cases);

}  // namespace vexa::bench
