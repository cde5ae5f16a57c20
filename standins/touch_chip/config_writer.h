// Makes a touch library's configuration file from readable source:
//
//   rows 0x100 i32 = 32                  # a name, the parameter's id and type, and its value
//   rows = 40                            # a name that has been declared; the last value holds
//   row_positions 0x111 float = [ 2500 7500 ]
//   filters 0x601 struct = [ { frames 0x602 u16 = 2 } { frames = 4 } ]
//   alternate 0x11 struct = { rows = 16 }
//
// The types are u32, i32, u16, i16, u8, float, flag and struct. Blanks separate all words and
// signs. The writer knows no parameters of its own, and writes whatever it is told.
#pragma once

#include <string>

#include "standins/touch_chip/touch_frame.h"

namespace vexa::standin {

// Both throw std::invalid_argument, with the line's number, for source that they cannot read.
ByteString compile_touch_config(const std::string& source);
ByteString compile_parameter_tree(const std::string& source);

// The source of examples/touch_sample.txt, from beside the program. Append a line to change a
// value.
std::string sample_touch_source();

// The pieces of a file, for files that no tool would write.
ByteString config_element(uint32_t id, uint8_t type, const ByteString& payload);
ByteString config_section(uint32_t id, const ByteString& payload);
ByteString config_file(const ByteString& sections);

}  // namespace vexa::standin
