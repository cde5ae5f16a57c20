// Makes a touch library's configuration from readable source, such as examples/touch_sample.txt.
#include <cstdio>

#include "standins/files.h"
#include "standins/touch_chip/config_writer.h"

int main(int argc, char** argv) {
  using namespace vexa::standin;
  if (argc != 3) {
    std::fputs("usage: make_touch_config SOURCE CONFIGURATION\n", stderr);
    return 2;
  }
  try {
    write_bytes(argv[2], compile_touch_config(read_text(argv[1])));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
