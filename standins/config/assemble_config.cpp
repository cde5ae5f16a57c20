// Makes a TL4.cfg from readable source.
#include <cstdio>

#include "standins/config/binary_file.h"
#include "standins/files.h"

int main(int argc, char** argv) {
  using namespace vexa::standin;
  if (argc != 3) {
    std::fputs("usage: assemble_config SOURCE CONFIGURATION\n", stderr);
    return 2;
  }
  try {
    // The inner calls finish before write_bytes opens its file, so a source that fails to read,
    // parse or assemble leaves an existing configuration untouched.
    write_bytes(argv[2], assemble_binary_file(parse_settings(read_text(argv[1]))));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
