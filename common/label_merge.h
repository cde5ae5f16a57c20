#pragma once

#include <cstdint>
#include <span>

namespace vexa {

// The union step of two-pass connected-component labelling.
//
// `classes[l - 1]` is the class of label l, for the labels 1 to next_label - 1; a neighbour of 0
// carries no label. Joins the classes of all neighbours into the smallest of them and returns it,
// or 0 if no neighbour has a label.
uint16_t merge_label_equivalences(std::span<const uint16_t> neighbours, uint16_t next_label,
                                  std::span<uint8_t> classes);

}  // namespace vexa
