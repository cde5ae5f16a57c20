/*
 * Streams an engine as its name, which GoogleTest then puts into the names of parameterised tests.
 */
#include "tests/engine/rig/engine_kind.h"

#include <ostream>

namespace vexa::test {

std::ostream& operator<<(std::ostream& stream, const EngineKind& kind) {
  return stream << kind.name;
}

}  // namespace vexa::test
