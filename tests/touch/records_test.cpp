// Frame records on their way in and out: the decoder, the report and the capture list.
#include <random>

#include "tests/touch/touch_fixture.h"

namespace vexa::test {

using namespace standin;

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Key;

// Each entry gives a name, an element number, a type and a value. The space at the end matters,
// because callers append further settings directly; a later "channels = 0" replaces the 2 given
// here and needs no number or type.
const std::string self_capacitance =
    "row_profile 0x1800 u8 = 1  column_profile 0x180E u8 = 1  channels 0x1600 u8 = 2 "
    "sampling 0x1608 u8 = 1  scale 0x1609 u8 = 16 ";

// Whether the library sends the record back as it got it, time stamp aside.
bool comes_back_unchanged(TouchRig& rig, const ByteString& record) {
  // The buffer handed to add_frame is the one compared afterwards, so a time of arrival written
  // into it shows on both sides. A record that was processed comes back with a report in it and
  // compares as different.
  ByteString packet = frame_packet(record);
  EXPECT_EQ(rig.add_frame(packet.data(), static_cast<int>(packet.size())), 0);
  return rig.take_packet() == packet;
}

std::vector<uint32_t> stages_of(const FrameReport& report) {
  std::vector<uint32_t> stages;
  for (const CapturedStage& captured : report.stages) stages.push_back(captured.stage);
  return stages;
}

TEST(TouchRecords, EveryFormOfImageIsProcessedAndKeptAroundTheReport) {
  for (const FrameForm form :
       {FrameForm::block_list, FrameForm::single_block, FrameForm::header_image}) {
    TouchBench bench("ZNR50H", {.form = form});
    bench.start();
    TouchFrame frame = bench.chip.next_frame();
    // One raised node must give the same delta in all three layouts, and the section with an id of
    // its own must survive the processing.
    frame.node(3, 4) += 50;
    frame.more_sections = tagged(0xBEEF, {1, 2, 3});
    const FrameReport report = bench.rig.process(frame);
    EXPECT_EQ(report.image(stage::delta)[bench.at(3, 4)], 50);

    // The header grows by the summary, and the capture list follows the other sections.
    const ByteString sent = frame.record();
    // The header section starts after the 12 bytes of the record's head, and its length, the word
    // at 16, counts its own id and length too. In the processed record the header ends 16 bytes
    // later, and the last 16 bytes before that end are the summary, a section with id 2 and length
    // 16.
    const size_t header_end = 12 + WireReader(sent).seek(16).u32();
    const auto others = report.record.begin() + header_end + 16;
    EXPECT_EQ(ByteString(others - 16, others), words({2, 16, 0, 0}));
    EXPECT_TRUE(std::equal(sent.begin() + header_end, sent.end(), others));
    EXPECT_EQ(report.capture_size, 1484u + 1444 + 72);
    EXPECT_EQ(report.record.size(), sent.size() + 16 + report.capture_size);
  }
}

TEST(TouchRecords, TheFirstGoodRecordIsFoundBehindGarbageAndBadRecords) {
  TouchBench bench;
  bench.start();
  const ByteString malformed = frame_record(tagged(0xA100, tagged(3, words({0, 0, 0, 0}))));
  const ByteString without_data = frame_record(tagged(0xA100, {}));
  // The 37 bytes of garbage are no multiple of four, so the search cannot rely on word alignment.
  // The record of 12 bytes is a head with no sections.
  ByteString bytes = joined({ByteString(37, 0xEE),
                             words({0xA000, 0, 12}),
                             malformed,
                             without_data,
                             bench.chip.next_frame().record(),
                             {0xEE}});
  // A record keeps its size in its third word, as the 12 of the empty record above shows. Here
  // that word falls into the garbage and has to give the size of everything together.
  WireWriter(bytes).seek(8).u32(static_cast<uint32_t>(bytes.size()));

  const FrameReport report = bench.rig.process(frame_packet(bytes));
  EXPECT_EQ(report.number, 2u);
  EXPECT_THAT(report.image(stage::delta), Each(0));
}

// The fourth set and the blocks of the data section are read and not used. They make a record one
// with data, which ends the search even when it holds nothing else, and they leave the image alone.
TEST(TouchRecords, SetsThatNothingUsesEndTheSearchAndSpoilNothing) {
  const ByteString block = data_block({7, 8, 9, 10});
  for (const ByteString& unused :
       {tagged(0xA200, tagged(6, block)), tagged(0xA500, tagged(6, tagged(1, block))),
        tagged(0xA300, tagged(1, block))}) {
    SCOPED_TRACE(testing::PrintToString(ByteString(unused.begin(), unused.begin() + 4)));
    TouchBench bench;
    bench.start();
    ByteString alone = frame_packet(frame_record(unused));
    // A good record follows the unused one, yet what comes back equals the unused record alone:
    // the search stopped there, and the good record was neither processed nor returned.
    ByteString both =
        frame_packet(joined({frame_record(unused), bench.chip.next_frame().record()}));
    ASSERT_EQ(bench.rig.add_frame(both.data(), static_cast<int>(both.size())), 0);
    ByteString back = bench.rig.take_packet();
    std::copy_n(back.begin() + 42, 4, alone.begin() + 42);  // where the time of arrival goes
    EXPECT_EQ(back, alone);

    TouchFrame frame = bench.chip.next_frame();
    frame.node(3, 4) += 50;
    frame.more_sections = unused;
    EXPECT_EQ(bench.rig.process(frame).image(stage::delta)[bench.at(3, 4)], 50);
  }
}

TEST(TouchRecords, AnAnnouncedSizeMakesUpForABlocksOwnLength) {
  TouchBench bench("ZNR50H", {.form = FrameForm::single_block});
  bench.start();
  const auto with_inner_length = [&](uint32_t length, uint32_t announced_rows) {
    TouchFrame frame = bench.chip.next_frame();
    frame.rows = announced_rows;
    ByteString record = frame.record();
    // The word written is the one directly before the image, whose 33 rows of 20 values take two
    // bytes each, hence 1320 + 4 bytes from the end.
    WireWriter(record).seek(record.size() - 33 * 20 * 2 - 4).u32(length);
    return record;
  };
  // A length of 8 covers just an id and a length and leaves no values, so the record is usable
  // only through the 33 announced rows. A length of 4 is too small even for those two words, and
  // the announcement does not help.
  EXPECT_FALSE(comes_back_unchanged(bench.rig, with_inner_length(8, 33)));
  EXPECT_TRUE(comes_back_unchanged(bench.rig, with_inner_length(8, 0)));
  EXPECT_TRUE(comes_back_unchanged(bench.rig, with_inner_length(4, 33)));
  EXPECT_TRUE(comes_back_unchanged(bench.rig, with_inner_length(33 * 20 * 2 + 5, 33)));
}

TEST(TouchRecords, AnAnnouncedSizeNeverCutsABlockShort) {
  TouchRig rig;
  Panel panel(20, 19);
  TouchChip chip(panel, {.profiles = true});
  rig.start(self_capacitance + "channels = 0  rows = 20  columns = 19");

  // Once padded, the 19 values of one profile take the room of the other's 20.
  const ByteString header =
      tagged(0xA100, joined({tagged(0, ByteString(16)), tagged(5, words({1, 19, 1, 20}))}));
  // The new header goes in front of the sections of a real record, whose own head of 12 bytes is
  // dropped because frame_record writes another.
  const ByteString record = chip.next_frame().record();
  EXPECT_FALSE(comes_back_unchanged(
      rig, frame_record(joined({header, {record.begin() + 12, record.end()}}))));

  // The image has 21 rows of 19 values, one more than the panel. If the 20 announced rows cut it
  // down, the last row would be missing and the record would go back unprocessed.
  TouchFrame frame = chip.next_frame();
  frame.form = FrameForm::header_image;
  frame.rows = 20;  // without the extra row
  EXPECT_FALSE(comes_back_unchanged(rig, frame.record()));
}

TEST(TouchRecords, ARecordThatCannotBeUsedGoesBackUnchanged) {
  TouchBench bench("ZNR50H", {.profiles = true, .self_channels = 2});
  bench.start(self_capacitance);
  // Each fault is applied to a fresh frame. They leave blocks out, make a block or baseline too
  // small, or break the lengths of sections.
  const std::function<void(TouchFrame&)> faults[] = {
      [](TouchFrame& frame) { frame.blocks.clear(); },
      [](TouchFrame& frame) { frame.blocks.erase(image_block); },
      [](TouchFrame& frame) { frame.blocks[image_block].resize(32 * 20); },
      [](TouchFrame& frame) { frame.blocks[row_profile_block].pop_back(); },
      [](TouchFrame& frame) { frame.blocks[column_profile_block].pop_back(); },
      [](TouchFrame& frame) { frame.blocks[self_channel_block].pop_back(); },
      [](TouchFrame& frame) { frame.baseline[image_block] = Values(100); },
      [](TouchFrame& frame) {
        // 600 values make 30 rows of 20, too few for a panel of 32 rows even without the extra row
        // of a touch scan.
        frame.kind = noise_scan;
        frame.blocks[image_block].resize(600);
      },
      [](TouchFrame& frame) {
        frame.more_sections = words({0xA300, 0});
      },
      [](TouchFrame& frame) {
        // The length promises four bytes after the section's id and length, but the record ends
        // there. The 0 in the fault before is too small to cover even those two words.
        frame.more_sections = words({0xA300, 12});
      },
      [](TouchFrame& frame) {
        // Rounded up to a multiple of four, this inner length passes 2^32 and becomes 0 in 32
        // bits, so a check made after the rounding would let it through.
        frame.more_sections = tagged(0xA600, words({2, 0xFFFFFFFD}));
      },
      [](TouchFrame& frame) { frame.more_sections = tagged(0xA200, tagged(1, ByteString(28))); },
  };
  for (const auto& fault : faults) {
    TouchFrame frame = bench.chip.next_frame();
    fault(frame);
    EXPECT_TRUE(comes_back_unchanged(bench.rig, frame.record())) << "fault " << &fault - faults;
  }
  // A normal frame still shows no delta, so none of the faults has changed the baseline or stopped
  // the worker.
  EXPECT_THAT(bench.run().image(stage::delta), Each(0));
}

TEST(TouchRecords, TheKindsOfThisFrameAndTheLastDecideWhatIsDone) {
  TouchBench bench;
  bench.rig.start();
  const auto scan = [&](uint32_t kind) {
    bench.chip.obey(0, kind);
    return bench.run();
  };
  EXPECT_FALSE(scan(noise_scan).has_report) << "before the first touch scan";

  const FrameReport baseline = scan(touch_scan);
  EXPECT_TRUE(baseline.large_object && baseline.capture_size > 0 && !baseline.state);

  bench.panel.place({finger(10, 5)});
  ASSERT_EQ(bench.run(3).touches.size(), 1u);
  const FrameReport noise = scan(noise_scan);
  EXPECT_TRUE(noise.large_object && noise.touches.empty() && noise.capture_size == 0);
  EXPECT_EQ(scan(touch_scan).touches.size(), 1u);

  // The second pass sends an ordinary touch scan, but it follows a frame of kind 4 and is
  // therefore reported without touches or captures as well. The touch is back one frame later.
  // After a noise scan it was back at once.
  for (const uint32_t kind : {4u, touch_scan}) {
    const FrameReport unprocessed = scan(kind);
    EXPECT_TRUE(unprocessed.has_report && unprocessed.touches.empty());
    EXPECT_EQ(unprocessed.capture_size, 0u);
  }
  EXPECT_EQ(scan(touch_scan).touches.size(), 1u);
}

TEST(TouchRecords, AFrameMayBringItsOwnBaselineExceptAfterANoiseScan) {
  TouchBench bench;
  bench.rig.start();
  bench.panel.place({finger(10, 5)});
  // The finger is on the panel from the first frame, which would otherwise become the baseline and
  // hide it. The baseline sent along lacks the finger, so its full 1000 counts show.
  bench.chip.send_baseline();
  EXPECT_EQ(bench.run().image(stage::delta)[bench.at(10, 5)], 1000);

  bench.chip.obey(0, noise_scan);
  bench.run();
  bench.chip.obey(0, touch_scan);
  TouchFrame frame = bench.chip.next_frame();
  // This baseline equals the image and would bring the delta down to 0. The result of 1000 shows
  // that it is ignored straight after a noise scan.
  frame.baseline = frame.blocks;
  EXPECT_EQ(bench.rig.process(frame).image(stage::delta)[bench.at(10, 5)], 1000);
}

TEST(TouchRecords, AFrequencyTableResetsTheContextOnlyBeforeTheFirstTouchScan) {
  const auto table = [](uint32_t index) {
    const ByteString items = joined({tagged(1, words({0, 0x00020001})), tagged(2, words({3}))});
    const auto length = static_cast<uint32_t>(8 + items.size());
    return tagged(0xA200, tagged(7, joined({words({length, index}), items})));
  };
  const auto moisture_after = [](bool scanned, const ByteString& sections) {
    TouchBench bench;
    bench.rig.start("moisture_touch_limit = 0");  // no decision of its own
    if (scanned) bench.run();
    TouchFrame frame = bench.chip.next_frame();
    // The replayed word sets the moisture flag, and the next frame tells whether it lasted. A
    // reset clears it although the replay follows the table in the record, so 0 means that the
    // table was taken and 1 that it was passed over.
    frame.more_sections = joined({sections, tagged(0xA300, tagged(0xFFFF0002, words({1})))});
    bench.rig.process(frame);
    return bench.run().state->moisture;
  };
  EXPECT_EQ(moisture_after(false, table(4)), 0);
  EXPECT_EQ(moisture_after(false, table(5)), 1) << "there is no such entry";
  EXPECT_EQ(moisture_after(true, table(4)), 1);
}

TEST(TouchCapture, TheFirstTwoStagesOfTheMaskAreCaptured) {
  TouchBench bench;
  bench.rig.capture(0x1FF);
  bench.rig.start();
  EXPECT_THAT(stages_of(bench.run()), ElementsAre(stage::baseline));

  bench.panel.place({finger(10, 5)});
  // This is the order of precedence, not that of the bits. Each pass takes the leading stage out
  // of the mask, so the first captures metric and raw_delta, and the second raw_delta and delta.
  const uint32_t order[] = {stage::metric,   stage::raw_delta, stage::delta, stage::baseline,
                            stage::filtered, stage::touch,     stage::ratio, stage::cleaned};
  uint32_t mask = 0x1FF;
  for (size_t first = 0; first + 1 < std::size(order); mask &= ~order[first++]) {
    bench.rig.capture(mask);
    EXPECT_THAT(stages_of(bench.run()), ElementsAre(order[first], order[first + 1]));
  }
  bench.panel.lift();
  // The mask of the last pass still holds, with ratio and cleaned as its leading stages, so
  // without a touch the list stays empty.
  EXPECT_THAT(stages_of(bench.run()), ElementsAre()) << "the last stages need a touch";
}

TEST(TouchCapture, StagesCarryTheProfilesAndAsManyExtraBlocksAsFit) {
  TouchBench bench("ZNR50H", {.profiles = true, .self_channels = 2});
  bench.rig.capture(stage::delta | stage::baseline);
  bench.start(self_capacitance);
  bench.chip.press(1, 70);
  TouchFrame frame = bench.chip.next_frame();
  frame.blocks[row_profile_block][7] += 30;
  frame.blocks[column_profile_block][2] -= 40;
  // Block 6 is small enough to go along with the stage, while the 900 values of block 7 do not fit
  // and are left out. Neither makes the record unusable.
  frame.blocks[6] = {1, 2, 3};
  frame.blocks[7] = Values(900);
  const FrameReport report = bench.rig.process(frame);

  const Blocks& delta = report.blocks(stage::delta);
  EXPECT_THAT(delta, ElementsAre(Key(1u), Key(2u), Key(3u), Key(5u), Key(6u)));
  // The profiles are reduced by their baseline and keep their sign, whereas the self channels and
  // block 6 are passed on as measured.
  EXPECT_EQ(delta.at(row_profile_block)[7], 30);
  EXPECT_EQ(delta.at(column_profile_block)[2], -40);
  EXPECT_THAT(delta.at(self_channel_block), ElementsAre(2000, 2070));
  EXPECT_EQ(delta.at(6), frame.blocks[6]);

  EXPECT_EQ(report.image(stage::baseline), frame.blocks[image_block]);
  EXPECT_THAT(report.blocks(stage::baseline).at(row_profile_block), Each(2000));
}

TEST(TouchCapture, TheLargestPanelReportsItsTouchesWithoutTheList) {
  TouchRig rig;
  Panel panel(52, 40);
  TouchChip chip(panel);
  rig.start("rows = 52  columns = 40  y_extent = 5200  x_extent = 4000");
  rig.process(chip.next_frame());
  panel.place({finger(49, 37)});
  rig.process(chip.next_frame());

  // The list is dropped as a whole, but the touch is still reported: column 37 has its middle at
  // 37.5 * 100 = 3750.
  const FrameReport report = rig.process(chip.next_frame());
  EXPECT_EQ(report.capture_size, 0u);
  ASSERT_EQ(report.touches.size(), 1u);
  EXPECT_NEAR(report.touches[0].x(), 3750, 5);
}

TEST(TouchCapture, AReplayedListRestoresTheStateOnce) {
  TouchBench bench;
  bench.start("moisture_touch_limit = 0");  // no decision of its own
  const auto replay = [&](const ByteString& records, uint32_t section = 0xA600) {
    TouchFrame frame = bench.chip.next_frame();
    frame.more_sections = tagged(section, joined({records, tagged(0xFFFFFFFF, {})}));
    return *bench.rig.process(frame).state;
  };
  const ByteString params = {3, 0, 1, 0, 1, 0, 0xFE, 0xFF};
  const CapturedState state =
      replay(joined({tagged(0xFFFF0000, words({11, 22, 1})), tagged(0xFFFF0001, params),
                     tagged(0xFFFF0002, words({1}))}));
  EXPECT_EQ(std::tie(state.best_noise, state.target_noise, state.search_running, state.moisture),
            std::make_tuple(11u, 22u, 1, 1));
  EXPECT_EQ(state.search_params, params);

  EXPECT_EQ(bench.rig.text_command("enableFrequencySearch 0"), 0) << "it is off already";
  // The replayed status counts as a running search, and while it runs the switch cannot be
  // changed. Asking for the value it has already succeeds, before and after the refusal.
  EXPECT_EQ(bench.rig.text_command("enableFrequencySearch 1"), -1);
  const ByteString refusal = bench.rig.replies().back();
  EXPECT_STREQ(reinterpret_cast<const char*>(&refusal[6]),
               "Failed [error code -1]. Freq seach can not be disabled because one is currently "
               "being performed. Wait until it is finished.");
  EXPECT_EQ(bench.rig.text_command("enableFrequencySearch 0"), 0) << "the refusal left it off";

  bench.rig.text_command("resetBaseline");
  const CapturedState later = *bench.run(2).state;
  EXPECT_EQ(later.search_running + later.moisture, 0);
  // This record has just the first word, so the best noise becomes 33 and the target's 22 stays
  // from the first replay, even across the reset of the baseline. It also shows that section
  // 0xA300 is read like 0xA600.
  const CapturedState partial = replay(tagged(0xFFFF0000, words({33})), 0xA300);
  EXPECT_EQ(std::tie(partial.best_noise, partial.target_noise), std::make_tuple(33u, 22u));
}

// A flag keeps the byte that the file gives it. The search's switch compares that byte.
TEST(TouchCapture, AFlagIsTakenAsTheFileGivesIt) {
  // The command asks for 1. A stored 1 is equal, so there is nothing to change and the result is
  // 0. A stored 2 also means on, but it differs from 1, which makes the command a change, and that
  // is refused during a search.
  for (const auto& [byte, result] : {std::pair<uint8_t, int>{1, 0}, {2, -1}}) {
    SCOPED_TRACE(int{byte});
    TouchBench bench;
    const ByteString sample =
        config_element(0x10, 8, compile_parameter_tree(sample_touch_source()));
    // The second section comes after the complete sample and replaces one element, so the byte
    // reaches the configuration exactly as given.
    ASSERT_EQ(bench.rig.init_with_file(config_file(
                  joined({config_section(0xC100, sample),
                          config_section(0xC100, config_element(0x10000, 6, {byte}))}))),
              0);
    bench.run();
    TouchFrame frame = bench.chip.next_frame();
    frame.more_sections =
        tagged(0xA600, joined({tagged(0xFFFF0000, words({0, 0, 1})), tagged(0xFFFFFFFF, {})}));
    ASSERT_EQ(bench.rig.process(frame).state->search_running, 1);
    EXPECT_EQ(bench.rig.text_command("enableFrequencySearch"), result);
  }
}

std::vector<uint32_t> section_ids(const ByteString& record) {
  std::vector<uint32_t> ids;
  // A section's length includes the 8 bytes of its id and length, and the next section starts at a
  // multiple of four. The record must be well formed, with lengths of at least 8.
  for (WireReader reader(Bytes(record).subspan(12)); reader.remaining() > 0;) {
    ids.push_back(reader.u32());
    reader.skip(padded(reader.u32() - 8));
  }
  return ids;
}

// A host is not to take the list of an earlier frame for this one's, not even when this one's does
// not fit or the frame has none.
TEST(TouchCapture, AFedBackRecordComesBackWithNoListButItsOwn) {
  TouchBench bench;
  bench.start();
  bench.panel.place({finger(10, 5)});
  bench.run(3);
  const FrameReport first = bench.run();
  ASSERT_THAT(section_ids(first.record), ElementsAre(0xA100, 0xA500, 0xA600));
  // The capture list is the last section of a processed record, so its size is enough to cut it
  // off at the end.
  const ByteString list(first.record.end() - first.capture_size, first.record.end());

  FrameReport back = first;
  // Each round sends the previous result again. If the old list were kept, a second 0xA600 would
  // appear in the first round.
  for (int round = 0; round < 3; ++round) {
    back = bench.rig.process(frame_packet(back.record));
    EXPECT_THAT(section_ids(back.record), ElementsAre(0xA100, 0xA500, 0xA600)) << round;
    EXPECT_EQ(back.touches.size(), 1u);
  }

  for (const uint32_t kind : {4u, noise_scan}) {
    TouchFrame frame = bench.chip.next_frame();
    frame.kind = kind;
    frame.more_sections = list;
    EXPECT_THAT(section_ids(bench.rig.process(frame).record), ElementsAre(0xA100, 0xA500));
  }
}

TEST(TouchRecords, NoDamagedRecordStopsTheWorker) {
  TouchBench bench("ZNR50H", {.profiles = true, .self_channels = 2});
  bench.start(self_capacitance);
  const FrameReport processed = bench.run();
  const ByteString& original = processed.record;
  // The generator starts from its default seed, so the 300 damaged records are the same in every
  // run and a failure can be repeated.
  std::minstd_rand random;
  for (int round = 0; round < 300; ++round) {
    ByteString record = original;
    // 0 and 7 are lengths too short for a section's own two words, 9 is no multiple of four, and
    // 0xFFFFFFFC overflows as soon as a few bytes are added.
    const uint32_t values[] = {0, 7, 9, 0xA000, 0xFFFFFFFC, static_cast<uint32_t>(random())};
    // One aligned word among the 32 after the record's head is overwritten, so the damage falls on
    // ids and lengths as well as on values.
    WireWriter(record).seek(12 + random() % 32 * 4).u32(values[random() % std::size(values)]);
    ASSERT_EQ(bench.rig.add(frame_packet(record)), 0);
    // The list that it carried does not come back, though one of its own may.
    ASSERT_GE(bench.rig.take_packet().size(), 10 + record.size() - processed.capture_size);
  }
}

}  // namespace
}  // namespace vexa::test
