/*
 * Feeds short texts to the configuration parser and compares what it delivers, returns and logs.
 * The parse() helper folds the deliveries into one string, so that a table row can hold a text
 * with its whole outcome. Two tables cover texts that parse and texts that fail, and random runs
 * of tokens check that a failure logs one line and a success none. Number conversion and a fixture
 * whose cipher library cannot be loaded are tested at the end. Reading the error lines also
 * removes them, so each parse that may fail is followed by take_errors().
 */
#include "Tessell2/config/text/parser.h"

#include <random>

#include "Tessell2/config/text/numbers.h"
#include "common/format.h"
#include "tests/engine/config/fixture.h"

namespace vexa::engine {
namespace {

using namespace std::string_literals;

struct Parse {
  int result = 0;
  std::string deliveries;  // "[section]name(kind,index).member(kind):value|..."
};

// The kind is written as its number. In the tables 1 is a plain value, 2 an array entry, 3 an
// entry in a nested list, 4 a structure and 5 an entry in an array of structures.
Parse parse(const std::string& text) {
  Parse seen;
  seen.result = parse_config_text(
      text, [&](const std::string& section, const KeyPath& key, std::string_view value) {
        if (!seen.deliveries.empty()) seen.deliveries += '|';
        if (!section.empty()) seen.deliveries += "[" + section + "]";
        for (const KeyLevel& level : key) {
          // A key path may have levels that are not in use, and these leave no trace in the
          // string.
          if (!level.is_named()) continue;
          if (&level != key.data()) seen.deliveries += '.';
          seen.deliveries += format_text("%s(%d", level.name.c_str(), static_cast<int>(level.kind));
          seen.deliveries += level.index == level.no_index ? ")" : format_text(",%d)", level.index);
        }
        seen.deliveries.append(":").append(value);
        // A negative answer ends the parse and becomes its result, which one row of the failing
        // texts relies on.
        return value == "stop" ? -127 : 1;
      });
  return seen;
}

TEST(Parser, DeliversEveryForm) {
  // An empty place in a list still counts: a[5] = {1,,2 3,} sets index 5, skips 6 and gives both 2
  // and 3 to index 7, as no comma parts them. An index keeps 16 bits, so 65543 becomes 7. A member
  // without a comma behind it stays open, and the next one nests inside it: .a=1 and then .b=2
  // give a.b. The s suffix keeps the text behind a zero byte, which ends a value as a newline
  // does.
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"; only\r\n; comments", ""},
      {"X = 100 ; why\r\n\r\n\tY=0x20", "X(1):100|Y(1):0x20"},
      {"A=1 , B=2", "A(1):1 |B(1):2"},
      {"X = 1   2\t3", "X(1):1 23"},
      {"name = 'a  \tb\"", "name(1):'a  \tb\""},
      {"X=1\\\r\n2", "X(1):12"},
      {"X=1\0Y=2"s, "X(1):1|Y(1):2"},
      {"X=1\n[a ] Y=2\n[ b]\nZ=3", "X(1):1|[a]Y(1):2|[ b]Z(1):3"},
      {"X=1\n-5", "X(1):1|X(1):-5"},
      {"a[3] = 7\nb=1", "a(2,3):7|b(1):1"},
      {"a[65543]=1", "a(2,7):1"},
      {"a[] = 5\nb=6", "a(2,0):5|b(2,0):6"},
      {"X=1\na[] = {\n1, -2,\n+3\n}\nY=2", "X(1):1|a(2,0):1|a(2,1):-2|a(2,2):+3|Y(1):2"},
      {"a[5] = {1,,2 3,}", "a(2,5):1|a(2,7):2|a(2,7):3"},
      {"a[] = {\n{1,2},\n{3,4}\n}", "a(3,0):1|a(3,0):2|a(3,1):3|a(3,1):4"},
      {"X=1\ns = {\n.a=1,\n.b=2\n}", "X(1):1|s(4).a(1):1|s(4).b(1):2"},
      {"s = { .a = 1, .b[1] = 2, .c = 3, }", "s(4).a(1):1|s(4).b(2,1):2|s(4).c(1):3"},
      {"s = {\n}\nt = {1, 2}", "t(4):1|t(4):2"},
      {"s = {\n.a=1\n.b=2\n}\nX=3", "s(4).a(1):1|s(4).a(1).b(1):2|X(1):3"},
      {"s = {\n.t[] = {\n1, 'x,y'\n},\n.v=5,\n}", "s(4).t(2,0):1|s(4).t(2,1):'x,y'|s(4).v(1):5"},
      {"s = {\n.t = {\n.u = 1,\n},\n.v=2,\n}", "s(4).t(4).u(1):1|s(4).v(1):2"},
      {"f[] = {\n{\n.a=1,\n.g[] = {\n5, 6\n},\n},\n{\n},\n{\n.a=2\n},\n}",
       "f(5,0).a(1):1|f(5,0).g(2,0):5|f(5,0).g(2,1):6|f(5,2).a(1):2"},
      {"f[2] = { { .a=1, }, { .a=2, }, }", "f(5,2).a(1):1|f(5,3).a(1):2"},
      {"f[1] = { .g[] = {7}, .b=2, }", "f(5,1).g(2,0):7|f(5,1).b(1):2"},
      {"a.b = 5\na[2].b = 6\nX=7", "a(4).b(1):5|a(5,2).b(1):6|X(1):7"},
      {"a.b.c.d = 8", "a(4).b(4).c(4).d(1):8"},
      {"a.b[] = {1}\nX=2", "a(4).b(2,0):1|X(1):2"},
  };
  for (const auto& [text, deliveries] : cases) {
    const Parse seen = parse(text);
    EXPECT_EQ(seen.result, 0) << text;
    EXPECT_EQ(seen.deliveries, deliveries) << text;
    EXPECT_EQ(take_errors(), Lines{}) << text;
  }
  // Names are cut to 511 characters without an error.
  EXPECT_EQ(parse(std::string(600, 'k') + "=1").deliveries, std::string(511, 'k') + "(1):1");
}

TEST(Parser, StopsAtTheFirstErrorWithItsLineAndCode) {
  // What was delivered before the error stays delivered, so a caller may have taken in part of a
  // bad text. List entries take decimal digits only: 0x10 delivers 0 and stops at the x. In { .a =
  // 1 } the brace becomes part of the value for want of a comma, and the text then ends inside the
  // structure.
  const struct {
    const char* text;
    int result;
    const char* line;
    const char* deliveries = "";
  } cases[] = {
      {"[chip\n]", -1, "No matching ']': chip"},
      {"key\n=1", -4, "Expected '=' at: key"},
      {"name = 'ab; c'", -4, "Expected '=' at: c'", "name(1):'ab"},
      {"n = \"a,b\"", -4, "Expected '=' at: b\"", "n(1):\"a"},
      {"a[] = {0x10}", -4, "Expected '=' at: x10}", "a(2,0):0"},
      {"a [1] = 2", -1, "Expected member/array: [1]"},
      {"a[1]b = 2", -1, "Expected member/array:b"},
      {"a[ 1] = 2", -1, "Expected numeral after '[': 1]"},
      {"a.1 = 2", -1, "Expected member name:1"},
      {"a.b.c.d.e = 1", -1, "Max level of nesting reached: e"},
      {"a={.b={.c={.d={.e=1", -4, "Max level of nesting reached: .e=1"},
      {"X=1\n.a=1", -2, "Expected parameter before '.': .a=1", "X(1):1"},
      {"s = { .5 }", -3, "Expected parameter before: .5 }"},
      {"a[] = {{1, .b=2", -3, "Expected '}':.b=2", "a(3,0):1"},
      {"s = { .t[] = { 'x }", -6, "Expected ''' : 'x }"},
      {"s = { .t[] = { \"x' }", -6, "Expected '\"' : \"x' }"},
      {"'x'", -7, "Unexpected: 'x' (39)"},
      {"#x", -7, "Unexpected: #x (35)"},
      {"; don't\r\n[chip]\r\n", -7, "Unexpected: \r (13)"},
      {"; don't\nX=1 ; more", -4, "Expected '=' at: more", "X(1):1"},
      {"a[] = {{{1}}}", -1, "Unexpected '{':{1}}}(a)"},
      {"a[] =\n{", -1, "Unexpected '{': {", "a(2,0):"},
      {"a[] = {1}}", -1, "Unexpected '}':}()", "a(2,0):1"},
      {"a[1] = 5, 6", -1, "Unexpected ',': , 6", "a(2,1):5"},
      {"a[] = {1},", -1, "Unexpected ',': ,", "a(2,0):1"},
      {"a[] = {1, 2", -1, "Expected '}' before end of file!!", "a(2,0):1|a(2,1):2"},
      {"s = { .a = 1 }", -1, "Unexpected end of file!!", "s(4).a(1):1 }"},
      {"X=stop\nY=1", -127, "config parser failed!", "X(1):stop"},
  };
  for (const auto& test : cases) {
    const Parse seen = parse(test.text);
    EXPECT_EQ(seen.result, test.result) << test.text;
    EXPECT_EQ(seen.deliveries, test.deliveries) << test.text;
    EXPECT_EQ(take_errors(), Lines{test.line}) << test.text;
  }
}

// The sanitizer builds watch the path and the stack meanwhile.
TEST(Parser, AnyRunOfTokensEitherParsesOrFailsWithOneLine) {
  // The comma is listed twice and so is drawn twice as often as any other token.
  const char* const tokens[] = {"a={",    "a[]={", ".b={",   ".b[]={", ".c=1", ".c[2]=1", "d=1",
                                "d[1]=1", "e.f=1", ".e.f={", "{",      "}",    "}",       ",",
                                ",",      "\n",    "7",      "'q'",    "[s]"};
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    // Each text opens with a structure or an array, so the random tokens start out inside a brace.
    std::string text = tokens[round % 2];
    for (int i = 0; i < 12; ++i) text += tokens[random() % std::size(tokens)];
    // Either outcome is fine. What must hold is that the result and the number of logged lines
    // agree.
    const int result = parse(text).result;
    ASSERT_EQ(take_errors().size(), result == 0 ? 0u : 1u) << text;
  }
}

// A leading 0 means octal: 0109 stops at the 9 and gives 8, while the decimal scan gives 109.
// Signed conversion stops at the 32-bit limits, so 0x80000001 becomes 0x7FFFFFFF but stays whole
// as unsigned. The unsigned form of -2147483649 wraps to 0x7FFFFFFF. Without any digit the
// conversions give 0, and only scan_decimal tells this apart from a real 0.
TEST(Numbers, ConvertAsTheCLibraryDoesIn32Bits) {
  const struct {
    const char* text;
    uint32_t as_signed;
    uint32_t as_unsigned;
    std::optional<int32_t> decimal;
  } cases[] = {
      {"12 }", 12, 12, 12},
      {"\r +0X1f", 31, 31, 0},
      {"0109", 8, 8, 109},
      {"-2", 0xFFFFFFFE, 0xFFFFFFFE, -2},
      {"0x", 0, 0, 0},
      {"--1", 0, 0, std::nullopt},
      {"", 0, 0, std::nullopt},
      {"0x80000001", 0x7FFFFFFF, 0x80000001, 0},
      {"-2147483649", 0x80000000, 0x7FFFFFFF, INT32_MIN},
      {"-99999999999999999999999", 0x80000000, 0xFFFFFFFF, INT32_MIN},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(convert_number(test.text, Conversion::as_signed), test.as_signed) << test.text;
    EXPECT_EQ(convert_number(test.text, Conversion::as_unsigned), test.as_unsigned) << test.text;
    EXPECT_EQ(scan_decimal(test.text), test.decimal) << test.text;
  }
}

using WithoutSealLib = ConfigTest;

// Preparing the file, loading a block and saving each log the missing library anew. A text without
// a block never needs it and loads as usual.
TEST_F(WithoutSealLib, OnlyPlainTextLoadsAndNothingIsSaved) {
  const std::string missing = "Failed to load Crypt libaray";
  EXPECT_FALSE(prepare_config_file(file));
  EXPECT_EQ(take_errors(), Lines{missing});

  EXPECT_EQ(load("\nbegin-base64\nAAAA\n====\n"), -1);
  EXPECT_EQ(take_errors(), (Lines{missing, "Decryption failed!!"}));

  EXPECT_EQ(load("[chip]\nrow=5"), 0);
  EXPECT_LT(save(), 0);
  EXPECT_EQ(take_errors(), Lines{missing});
  // The failed save leaves the text that was loaded in place.
  EXPECT_EQ(file_contents(), "[chip]\nrow=5");
}

}  // namespace
}  // namespace vexa::engine
