#include "Tessell2/config/text/preprocess.h"

namespace vexa::engine {
namespace {

// Follows a text, character by character. Either quote ends what the other began.
class QuoteState {
 public:
  bool is_outside(char next) {
    if (next == '\'' || next == '"') inside_ = !inside_;
    return !inside_;
  }

 private:
  bool inside_ = false;
};

// Removes each character outside quotes for which `is_unwanted(previous, character)` holds.
template <typename Predicate>
void remove_outside_quotes(std::string& text, Predicate is_unwanted) {
  QuoteState quotes;
  size_t kept = 0;
  char previous = '\0';
  for (const char c : text) {
    if (!quotes.is_outside(c) || !is_unwanted(previous, c)) text[kept++] = c;
    previous = c;
  }
  text.resize(kept);
}

// A quote inside a comment still counts, so an apostrophe there hides the comments that follow.
void strip_comments(std::string& text) {
  QuoteState quotes;
  size_t kept = 0;
  bool in_comment = false;
  for (const char c : text) {
    const bool outside = quotes.is_outside(c);
    in_comment = in_comment ? c != '\n' : outside && c == ';';
    if (!in_comment) text[kept++] = c;
  }
  text.resize(kept);
}

// Inside quotes too.
void join_continued_lines(std::string& text) {
  size_t kept = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && text[i + 1] == '\n') {
      ++i;
    } else {
      text[kept++] = text[i];
    }
  }
  text.resize(kept);
}

void collapse_repeated_char(std::string& text, char repeated) {
  remove_outside_quotes(text,
                        [=](char previous, char c) { return c == repeated && previous == c; });
}

void join_lines_after_comma(std::string& text) {
  remove_outside_quotes(text, [](char previous, char c) { return previous == ',' && c == '\n'; });
}

void newlines_to_separators(std::string& text) {
  QuoteState quotes;
  for (char& c : text) {
    if (quotes.is_outside(c) && c == '\n') c = ';';
  }
}

}  // namespace

void remove_char_outside_quotes(std::string& text, char unwanted) {
  remove_outside_quotes(text, [=](char, char c) { return c == unwanted; });
}

void preprocess_config_text(std::string& text) {
  remove_char_outside_quotes(text, '\r');
  strip_comments(text);
  join_continued_lines(text);
  collapse_repeated_char(text, '\n');
  collapse_repeated_char(text, ' ');
  remove_char_outside_quotes(text, '\t');
  join_lines_after_comma(text);
  newlines_to_separators(text);
}

}  // namespace vexa::engine
