// Makes a TL4.cfg from readable source.
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "standins/config/binary_file.h"

namespace {

void assemble(const std::string& source_path, const std::string& target_path) {
  std::ostringstream source;
  if (!(source << std::ifstream(source_path).rdbuf())) {
    throw std::runtime_error("cannot read " + source_path);
  }
  const auto file =
      vexa::standin::assemble_binary_file(vexa::standin::parse_settings(source.str()));

  std::ofstream target(target_path, std::ios::binary);
  target.write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
  target.close();
  if (!target) throw std::runtime_error("cannot write " + target_path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: assemble_config TL4.txt TL4.cfg\n";
    return 2;
  }
  try {
    assemble(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "assemble_config: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
