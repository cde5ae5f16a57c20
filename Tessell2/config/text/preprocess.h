// Makes a file's lines into the statements that the parser reads.
#pragma once

#include <string>

namespace vexa::engine {

// Drops comments and layout, joins continued lines, and ends each statement with ';'.
void preprocess_config_text(std::string& text);

void remove_char_outside_quotes(std::string& text, char unwanted);

}  // namespace vexa::engine
