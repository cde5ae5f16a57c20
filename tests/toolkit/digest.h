// The same frames must give the same reports, bit for bit, on every platform. A scenario whose
// reports do not depend on the clock hands them to a Digest, and compares that with digests.txt.
#pragma once

#include <gtest/gtest.h>

#include "tests/toolkit/studio.h"

namespace vexa::test {

class Digest {
 public:
  explicit Digest(Studio& studio) : studio_(studio) {}

  // Studio::take_reports(), with the reports added to the digest. Time stamps are left out.
  std::vector<Report> take_reports();
  // Takes the last reports, and looks up the running test's name.
  testing::AssertionResult is_as_recorded();

 private:
  Studio& studio_;
  uint64_t hash_ = 0xCBF29CE484222325;  // FNV-1a
};

}  // namespace vexa::test
