#pragma once

#include "Tessell2/config/text/cipher.h"

namespace vexa::engine {

// The text format keeps only its cipher library, which it loads when it first needs it.
struct ConfigFile {
  Cipher cipher;
};

}  // namespace vexa::engine
