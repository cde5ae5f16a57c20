/*
 * Makes the random changes by which one script becomes another. mutate_lines() inserts the fresh
 * line or works on one that is there, and mutate_number() changes a line's numbers, which
 * find_numbers() locates. The choices all come from the caller's Random, so the same seed gives
 * the same script.
 */
#include "fuzz/script/mutator.h"

#include <cctype>
#include <cstdlib>

#include "common/format.h"

namespace vexa::fuzz {
namespace {

constexpr const char* edge_numbers[] = {
    "0",     "1",     "-1",     "127",   "128",        "255",         "256",
    "32767", "32768", "-32768", "65535", "2147483647", "-2147483648", "4294967295",
    "0.5",   "1e-38", "3e38",   "-3e38", "inf",        "nan"};

struct Place {
  size_t start;
  size_t length;
};

std::vector<Place> find_numbers(const std::string& line) {
  std::vector<Place> places;
  for (size_t start = 1; start < line.size(); ++start) {
    // A number counts only after a space, so the verb stays whole. strtod() skips blanks, so
    // without the second test a number after two spaces would be found twice.
    if (line[start - 1] != ' ' || std::isspace(static_cast<unsigned char>(line[start]))) continue;
    char* end = nullptr;
    std::strtod(&line[start], &end);
    if (end != &line[start]) places.push_back({start, static_cast<size_t>(end - &line[start])});
  }
  return places;
}

std::string number_near(const std::string& text, Random& random) {
  constexpr double steps[] = {-8, -2, -1, 1, 2, 8};
  constexpr double factors[] = {-1, 0.25, 0.5, 2, 4};
  const double number = std::strtod(text.c_str(), nullptr);
  // Ten digits write any 32-bit integer in full, such as 4294967295.
  return format_text(
      "%.10g", random.one_in(3) ? number * random.pick(factors) : number + random.pick(steps));
}

void mutate_number(std::string& line, Random& random) {
  const std::vector<Place> places = find_numbers(line);
  if (places.empty() || random.one_in(12)) {
    line += " " + invent_number(random);
    return;
  }
  const auto [start, length] = random.pick(places);
  if (random.one_in(12)) {
    // The space before it goes too: "touch 6.3 4" becomes "touch 4", and the later numbers move up
    // a place.
    line.erase(start - 1, length + 1);
  } else if (random.one_in(2)) {
    line.replace(start, length, number_near(line.substr(start, length), random));
  } else {
    line.replace(start, length, invent_number(random));
  }
}

// Often at the top, where it bears on all the rest.
void insert(Lines& lines, std::string line, Random& random) {
  const size_t place = random.one_in(4) ? 0 : random.below(lines.size() + 1);
  lines.insert(lines.begin() + place, std::move(line));
}

}  // namespace

std::string invent_number(Random& random) {
  if (random.one_in(3)) return random.pick(edge_numbers);
  // The width in bits is drawn first, so small numbers are not crowded out by large ones; 31
  // reaches up to 2147483647.
  constexpr size_t widths[] = {2, 4, 6, 8, 8, 12, 16, 31};
  const std::string magnitude = std::to_string(random.below(size_t{1} << random.pick(widths)));
  return random.one_in(6) ? "-" + magnitude : magnitude;
}

void mutate_lines(Lines& lines, std::string fresh_line, Random& random) {
  // With no lines there is nothing to pick from, and below(0) would divide by zero.
  if (lines.empty() || random.one_in(3)) {
    while (random.one_in(2)) mutate_number(fresh_line, random);
    return insert(lines, std::move(fresh_line), random);
  }
  const auto line = lines.begin() + random.below(lines.size());
  if (!random.one_in(3)) return mutate_number(*line, random);

  std::string copy = *line;
  // Erased and inserted, the line moves. One of the two alone removes or repeats it, and with
  // neither the script stays as it is.
  if (!random.one_in(3)) lines.erase(line);
  if (random.one_in(2)) insert(lines, std::move(copy), random);
}

}  // namespace vexa::fuzz
