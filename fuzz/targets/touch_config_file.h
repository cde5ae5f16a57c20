#pragma once

#include <map>

#include "fuzz/script/step.h"

namespace vexa::fuzz {

// A touch library's configuration file: the sample, and behind it what a script adds.
//
//   set ID VALUE                  with the type that the library expects
//   set ID COUNT VALUE...         an array: the values over and over
//   element ID TYPE BYTE...       whatever the library expects
//   open ID TYPE                  what follows goes inside this element
//   close                         also of the main tree, and then of its section
class TouchConfigFile {
 public:
  TouchConfigFile();

  // False if the step is none of those.
  bool play(Step& step);
  ByteString bytes() const;

  // The last that a script has set, wherever in the file.
  int value_of(uint32_t id, int otherwise) const;

 private:
  struct OpenElement {
    uint32_t tag;  // the type, in the top byte, and the id
    ByteString payload;
  };

  void set(Step& step);
  void append(const ByteString& element);
  void close();

  std::vector<OpenElement> open_;  // the first stands for the file's record
  std::map<uint32_t, int> values_;
};

}  // namespace vexa::fuzz
