// Turns readable source, such as examples/touch_sample.txt, into a touch library's configuration.
#include <cstdio>
#include <stdexcept>

#include "platform/file.h"
#include "standins/touch_chip/config_writer.h"

int main(int argc, char** argv) {
  using namespace vexa;
  if (argc != 3) {
    std::fputs("usage: make_touch_config SOURCE CONFIGURATION\n", stderr);
    return 2;
  }
  std::vector<uint8_t> source;
  if (platform::read_file(argv[1], source) != platform::FileResult::ok) {
    std::perror(argv[1]);
    return 1;
  }
  try {
    const auto file = standin::compile_touch_config({source.begin(), source.end()});
    if (platform::replace_file(argv[2], file) == platform::FileResult::ok) return 0;
    std::perror(argv[2]);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
  }
  return 1;
}
