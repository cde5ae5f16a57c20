// The configuration file's decoder, against files from the stand-in writer.
#include <gmock/gmock.h>

#include <memory>

#include "ZNR50H/config/config_file.h"
#include "standins/touch_chip/config_writer.h"

namespace vexa::touch {
namespace {

using namespace standin;

class TouchConfigFile : public testing::Test {
 protected:
  bool load(const ByteString& file) { return load_config_container(file, *container); }
  static ByteString tree_file(const ByteString& tree) {
    return config_file(config_section(0xC100, tree));
  }
  static ByteString rows(int count) {
    return compile_parameter_tree("rows 0x100 i32 = " + std::to_string(count));
  }
  // Recursion ends at a count of 0, so the count must not be negative.
  static std::string repeated(const std::string& text, int count) {
    return count == 0 ? "" : text + repeated(text, count - 1);
  }

  // Declared before config, which refers into it: members are built in order, so the container
  // exists when the reference is bound. make_unique value-initialises it, and the tests count on
  // untouched fields reading 0.
  const std::unique_ptr<ConfigContainer> container = std::make_unique<ConfigContainer>();
  const TouchLibConfig& config = container->main;
};

// Names declared once with a number and type, such as rows, are reused later without them. The
// alternate copies the main values as they stand when its element is met: it gets rows 40, not the
// 41 that comes after, and then puts its own columns and factor on top. A main struct nested
// inside the alternate still writes to the main configuration, so low_limit ends at -5 rather than
// -80.
TEST_F(TouchConfigFile, ValuesReachTheirFieldsAndTheAlternateStartsFromTheMain) {
  ASSERT_TRUE(load(compile_touch_config(R"(
    word 0x1 u32 = 7  rows 0x100 i32 = 40  low 0x50B i16 = -80  factor 0x1002D float = 1.5
    positions 0x112 float = [ 1 2.5 ]
    sets 0x51A struct = [ { reference 0x531 i16 = 1 } { responses 0x532 i16 = [ 5 -6 ] } ]
    alternate 0x11 struct = { columns 0x101 i32 = 9  factor = 3  main 0x10 struct = { low = -5 } }
    rows = 41)")));
  EXPECT_EQ(container->header.words[1], 7u);
  EXPECT_EQ(std::make_tuple(config.rows(), config.columns(), config.search.bound_factor,
                            config.baseline.normal.low_limit),
            std::make_tuple(41, 0, 1.5f, -5));
  EXPECT_EQ(config.processor.panel.column_positions_um[1], 2.5f);
  EXPECT_EQ(config.normalization.sets[1].responses[1], -6);

  const TouchLibConfig& alternate = container->alternate;
  EXPECT_TRUE(container->header.main_present && container->header.alternate_present);
  EXPECT_EQ(std::make_tuple(alternate.rows(), alternate.columns(), alternate.search.bound_factor),
            std::make_tuple(40, 9, 3.0f));
}

TEST_F(TouchConfigFile, WhatDoesNotMatchTheSchemaIsSteppedOver) {
  // These follow rows(40) in the same section, so a stray taken by mistake would overwrite the 40
  // or fill a field that must stay 0. They cover wrong types, an unknown number, known numbers in
  // the wrong struct, an array with too many values and a payload shorter than its type. In the
  // 0x112 array the integer element is skipped without using up a slot, so the float 4 lands at
  // index 0.
  const ByteString strays = joined({
      compile_parameter_tree("a 0x100 u32 = 1  b 0x100 u16 = 1  unknown 0xC00 i32 = 1 "
                             "field 0x31A u16 = 1  sizes 0x319 struct = [ { c 0x100 i32 = 1 } ] "
                             "too_long 0x111 float = [ " +
                             repeated("1 ", 53) + "]"),
      config_element(0x100, 2, {1, 0}),
      config_element(
          0x112, 9,
          joined({config_element(0, 2, words({1})), compile_parameter_tree("kept 0 float = 4")})),
      config_element(0x10A, 6, {0x80}),
  });
  // Well-formed content in a section that holds no parameters; it must neither fail the load nor
  // change a value.
  const ByteString checksums =
      config_element(0, 9,
                     config_element(0, 8,
                                    joined({config_element(0, 1, words({0xC100})),
                                            config_element(1, 0, ByteString(20, 0x55))})));
  // The second container after the file's first is complete and carries rows(2). The expected 40
  // shows that its parameters are not applied.
  ASSERT_TRUE(load(joined({config_file(joined({config_section(0xC200, rows(1)),
                                               config_section(0xC100, joined({rows(40), strays})),
                                               config_section(0x6D536B43, checksums)})),
                           words({0xB000, 0, 32}), config_section(0xC100, rows(2))})));

  const PanelGeometry& panel = config.processor.panel;
  EXPECT_EQ(panel.rows, 40);
  EXPECT_EQ(config.frame.extra_rows, 0);
  EXPECT_EQ(config.processor.tracker.size_table[0].nodes, 0);
  EXPECT_EQ(panel.row_positions_um[0], 0);
  EXPECT_EQ(panel.column_positions_um[0], 4);
  // The byte was 0x80, so a flag does not have to be exactly 1 to count as true.
  EXPECT_EQ(panel.exchange_axes, true);
}

TEST_F(TouchConfigFile, AnArrayStopsAtItsCapacity) {
  // Ten entries of 7 come before five of 9, so a single 9 in the table would mean that an entry
  // past the tenth had been stored.
  ASSERT_TRUE(load(compile_touch_config("sizes 0x319 struct = [ " +
                                        repeated("{ nodes 0x31A u16 = 7 } ", 10) +
                                        repeated("{ nodes = 9 } ", 5) + "]")));
  for (const SizeLimit& limit : config.processor.tracker.size_table) EXPECT_EQ(limit.nodes, 7);
  EXPECT_EQ(config.processor.mapper.finger_width_um, 0);
}

TEST_F(TouchConfigFile, AFileThatEndsEarlyCountsAsFarAsItGoes) {
  const ByteString file = tree_file(joined({rows(1), rows(2)}));
  // Sizes grow from the four bytes of the magic, so the container still holds 0 until the first
  // rows element is complete. The last element takes 12 bytes: from file.size() - 12 on, the sum
  // of the two comparisons is 1 + 0, and for the whole file 1 + 1.
  for (size_t size = 4; size <= file.size(); ++size) {
    ASSERT_TRUE(load({file.begin(), file.begin() + size})) << size;
    EXPECT_EQ(config.rows(), (size >= file.size() - 12) + (size == file.size())) << size;
  }
}

TEST_F(TouchConfigFile, AMalformedFileChangesNothing) {
  // A known value goes in first. Most of the bad files hold a readable rows(1), so a decoder that
  // stored values before it had checked the whole file would leave 1 here instead of 40.
  ASSERT_TRUE(load(tree_file(rows(40))));
  const ByteString good = config_section(0xC100, rows(1));
  ByteString wrong_magic = config_file(good);
  wrong_magic[3] = 'S';
  ByteString nested = rows(1);
  // Each level is well formed by itself, and a main struct may be nested; it is the depth of 200
  // that has to be refused.
  for (int depth = 0; depth < 200; ++depth) nested = config_element(0x10, 8, nested);

  // Sizes count their own header, so 11 is too small for a container header of 12 bytes and 7 for
  // a section or element header of 8, while 9 claims a byte that is not there. An element may not
  // run past its section either, even when another section follows. Damage in the checksum section
  // fails the load too.
  const ByteString files[] = {
      {},
      wrong_magic,
      joined({config_file(good), words({0xB000, 0, 11})}),
      config_file(joined({good, words({0xC200, 7})})),
      config_file(joined({good, words({0xC200, 9})})),
      tree_file(joined({rows(1), words({0x02000101, 7})})),
      tree_file(joined({rows(1), config_element(0xA10, 9, words({0x0A000000, 0, 0}))})),
      config_file(joined({config_section(0xC100, words({0x02000100, 12})), good})),
      config_file(joined({good, config_section(0x6D536B43, config_element(0, 9, words({0, 0})))})),
      tree_file(nested),
  };
  for (const ByteString& file : files) {
    EXPECT_FALSE(load(file)) << "file " << &file - files;
    EXPECT_EQ(config.rows(), 40);
  }
}

}  // namespace
}  // namespace vexa::touch
