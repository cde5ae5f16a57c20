#pragma once

#include "fuzz/script/step.h"

namespace vexa::fuzz {

// Changes that wait for the next valid thing that a stand-in makes: a frame, a file, a record.
// Places count round the end of it.
//
//   bytes OFFSET VALUE...
//   words INDEX VALUE...          16 bits each
//   fill INDEX COUNT VALUE...     so many words, the values over and over
//   resize BYTES
class Damage {
 public:
  // False if the step is none of those.
  bool collect(const Step& step);
  bool empty() const { return steps_.empty(); }
  // In a buffer of exactly its size.
  ByteString applied_to(ByteString sound) const;

 private:
  std::vector<Step> steps_;
};

}  // namespace vexa::fuzz
