// Sensor tuning, through the exports.

#include <algorithm>
#include <utility>

#include "common/fixed_point.h"
#include "tests/engine/machine/measurement_rig.h"

namespace vexa::test {
namespace {

using standin::ChipKind;
using standin::Optimum;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Tunes a simulated chip whose best settings are known beforehand and checks that the engine finds
// them. The Tuning fixture starts a Rig and plants the hidden optimum; tune() sends a command,
// steps frames until the chip runs free again and hands back the reports. expect_found() then
// compares both the reports and the chip's registers with the planted values, so a sweep has to
// announce its choice and also apply it. Single sweeps rely on conditions from an earlier command,
// which is why set_conditions() comes first where they matter. Further tests cover refused
// commands, interrupted sweeps, unwired channels and replaced set-ups.
enum Kind : uint16_t {
  host_settings = 0xCA,
  channel_offset,
  tx_phase,
  cor_phase,
  split_cor_phase,
  offset_phase,
  split_offset_phase = 0xD1,
  all_sweeps = 0xFF,
};

// Adding the kind gives the whole id: 0x0100 + 0xCF is 0x01CF for a setting of the offset phase
// sweep, and 0x0200 + 0xCA is 0x02CA for the answer to the host's settings.
constexpr uint16_t setting_report = 0x0100;  // plus the kind
constexpr uint16_t result_report = 0x0200;
const Report completion{0x80ED, 1, 0x00FF};

// Some are the last of their range. None is the configuration's, which a single sweep would
// measure in place of its first value.
const Optimum hidden{
    .offsets = {3, 20, 7, 17, 5, 18, 2, 19, 6, 17, 4, 19, 3, 20, 5, 2, 7, 18,
                7, 17, 5, 18, 3, 20, 2, 19, 6, 17, 4, 19, 3, 20, 5, 2, 7, 18},
    .tx_phases = {31, 2, 17, 26},
    .cor_phases = {127, 5, 80, 41},
    .split_cor_phases = {9, 126, 64, 30},
    .offset_phases = {15, -13},
    .split_offset_phase = 27,
};

// The frequency goes out in tenths of a kilohertz, so 2500 means 250.0 kHz. The last word is the
// number of frames averaged for a setting; 0 is refused.
Words conditions(uint16_t kind, uint16_t frames_per_setting = 1) {
  return {kind, 2500, 16, 2, frames_per_setting};
}

Words operator+(Words words, const Words& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

Words hidden_values(const Rig& rig, uint16_t kind) {
  const auto words = [](const auto& values) { return Words(values.begin(), values.end()); };
  switch (kind) {
    case tx_phase: return words(hidden.tx_phases);
    case cor_phase: return words(hidden.cor_phases);
    case split_cor_phase: return words(hidden.split_cor_phases);
    case offset_phase: return words(hidden.offset_phases);
    case split_offset_phase: return {low16(hidden.split_offset_phase)};
  }
  Words offsets;
  // The size of the list so far is also the index of the channel at hand. An unused channel still
  // pushes its 0, so that the channels after it keep their own entries of the table.
  for (const uint8_t line : rig.config.wiring().sense) {
    offsets.push_back(line == standin::Wiring::unused ? 0 : hidden.offsets[offsets.size()]);
  }
  return offsets;
}

// A result report is the id, the number of values and the values. For tx_phase that is {0x02CC, 4,
// 31, 2, 17, 26}.
Report hidden_result(const Rig& rig, uint16_t kind) {
  const Words values = hidden_values(rig, kind);
  return Words{low16(result_report + kind), low16(values.size())} + values;
}

// As the chip has them. The offset phases are where the waveforms have their crests.
Words chip_values(const Rig& rig, uint16_t kind) {
  const standin::Chip& chip = rig.chip;
  Words values;
  if (kind == channel_offset) {
    for (int i = 0; i < chip.map().sense_channels; ++i) values.push_back(chip.channel_offset(i));
  } else if (kind == tx_phase) {
    values = chip.words(chip.map().tx_phases.address, 4);
  } else if (kind == cor_phase || kind == split_cor_phase) {
    values = chip.words(chip.map().cor_phases.address, 4);
    // Both parts share the COR words: the main delay is the low byte, the split delay the high
    // one. 0x0A05 reads as 5 for the main part and 10 for the split part.
    for (uint16_t& word : values) word = kind == cor_phase ? word & 0xFF : word >> 8;
  } else if (kind == offset_phase) {
    const Words table = chip.words(chip.map().phase_table, 32);
    // Each word of the table holds two waveforms, one in the low byte and one in the high byte,
    // and each gives one phase.
    for (const int shift : {0, 8}) {
      const auto level = [shift](uint16_t word) { return word >> shift & 0xFF; };
      const auto place = std::ranges::max_element(table, {}, level) - table.begin();
      // A crest at entry 27 is phase 0, and the result wraps into -16 to 15. Adding 48, which is
      // 32 + 16, keeps the dividend positive for every entry. A crest at entry 10 gives (10 - 27 +
      // 48) % 32 - 16 = 15; one at entry 14 gives 3 - 16 = -13.
      values.push_back(low16((place - 27 + 48) % 32 - 16));
    }
  } else {
    values = {chip.word(chip.map().split_phase)};
  }
  return values;
}

bool runs_free(const Rig& rig) { return rig.chip.word(rig.chip.map().scan_mode) == 1; }

// The reports of a tuning, up to the frame with which it lets the chip run free again.
std::vector<Report> tune(Rig& rig, uint16_t command_id, const Words& words) {
  // An accepted command draws no immediate answer, while a refused one would show up here as a
  // refusal report.
  EXPECT_THAT(rig.ask(command_id, words), IsEmpty());
  rig.take_reports();
  // One step comes before the first look at the scan mode: if the chip were still running free
  // from before the command, the loop would end at once.
  rig.step();
  // The bound of 1000 frames keeps a tuning that never ends from hanging the test. Reaching it is
  // no failure in itself; the callers notice by the reports that are absent.
  for (int frame = 0; !runs_free(rig) && frame < 1000; ++frame) rig.step();
  return rig.take_reports();
}

std::vector<Report> tune(Rig& rig, const Words& words) { return tune(rig, command::tuning, words); }

// A single sweep has no conditions of its own. The reset undoes the settings that carry them.
void set_conditions(Rig& rig, uint16_t frames_per_setting) {
  // The five zeros are the counts of the five lists of settings, all empty, so that the command
  // carries little but its conditions.
  tune(rig, conditions(host_settings, frames_per_setting) + Words(5, 0));
  rig.ask(command::reset);
  rig.take_baseline();
}

void expect_found(const Rig& rig, const std::vector<Report>& reports, const Words& kinds) {
  std::vector<Report> expected;
  std::vector<Report> results;
  for (const uint16_t kind : kinds) {
    expected.push_back(hidden_result(rig, kind));
    EXPECT_EQ(chip_values(rig, kind), hidden_values(rig, kind)) << "kind " << kind;
  }
  // The VX3310 sends no completion report, so none is expected there.
  if (rig.kind.chip != ChipKind::vx3310) expected.push_back(completion);
  for (const Report& report : reports) {
    // Frames and the setting reports, whose ids are 0x01xx, are dropped. Whatever else arrived
    // stays in, so a stray refusal or a result out of order breaks the comparison below.
    if (report[0] != report::frame && report[0] >> 8 != 1) results.push_back(report);
  }
  EXPECT_EQ(results, expected);
  EXPECT_THAT(rig.errors(), IsEmpty());
}

// The panel has no split part unless a derived fixture passes a number of split rows. The optimum
// is planted after start(), so the bring-up runs without it.
class Tuning : public EngineTest {
 protected:
  explicit Tuning(int split_rows = 0) : rig(kind(), small_config(kind(), split_rows)) {
    rig.start();
    rig.chip.set_optimum(hidden);
  }

  Rig rig;
};
VEXA_TEST_ENGINES(Tuning, tessell, tessell2, tessell4);

class SplitTuning : public Tuning {
 protected:
  SplitTuning() : Tuning(panel_rows) {}
};
VEXA_TEST_ENGINES(SplitTuning, tessell2, tessell4);

// The order counts: expect_found() compares the results of a full tuning in this sequence.
const Words plain_sweeps{channel_offset, tx_phase, cor_phase, offset_phase};

using EarlyTuning = EngineTest;
VEXA_TEST_ENGINES(EarlyTuning, tessell, tessell2, tessell4);

TEST_P(EarlyTuning, ARequestDuringTheBringUpRunsAtItsEnd) {
  Rig rig(kind(), small_config(kind()));
  rig.chip.set_optimum(hidden);
  // Sending from within the packet callback places the request in the middle of init(), before the
  // engine is ready to tune.
  rig.on_packet = [&](const Words& packet) {  // only the bring-up reads registers
    if (packet[0] == command::read_registers) rig.send(command::full_tuning);
  };
  ASSERT_EQ(rig.init(), 0);
  ASSERT_TRUE(rig.step_until(result_report + channel_offset, 1000));
  EXPECT_THAT(rig.take_reports(), Contains(hidden_result(rig, channel_offset)));
}

TEST_P(Tuning, AFullTuningFindsTheHiddenValuesAndTouchesGoOn) {
  const std::vector<Report> reports = tune(rig, conditions(all_sweeps));
  expect_found(rig, reports, plain_sweeps);
  EXPECT_NEAR(rig.chip.frequency(), 2500, 2);
  // With one frame per setting, the frames equal the settings tried: 32 offsets, 32 TX phases, 128
  // COR delays and 32 offset phases, 224 in all.
  EXPECT_EQ(only(report::frame, reports).size(), 32u + 32 + 128 + 32);

  const std::vector<Report> phases = only(setting_report + offset_phase, reports);
  ASSERT_EQ(phases.size(), 32u);
  // The sweep starts at -16, the low end of its range. The 2 counts the measured values that
  // follow, one for each half of the phase table; they depend on the signal and are left open.
  EXPECT_THAT(phases[0], ElementsAre(0x01CF, 5, 1, low16(-16), 2, testing::_, testing::_));

  rig.take_baseline();
  rig.panel.place({standin::finger(5, 3)});
  rig.step(10);
  EXPECT_EQ(rig.touches().size(), 1u);
}

TEST_P(Tuning, EachSingleSweepFindsItsOwn) {
  set_conditions(rig, 1);
  for (const uint16_t kind : plain_sweeps) expect_found(rig, tune(rig, {kind}), {kind});
}

TEST_P(SplitTuning, AFullTuningIsNotMisledByDelaysThatWereReadBefore) {
  set_conditions(rig, 1);
  // The main and split delays sit in the same words, so a sweep of the main part has to write the
  // split bytes back as they were.
  const Words configured = chip_values(rig, split_cor_phase);
  expect_found(rig, tune(rig, {cor_phase}), {cor_phase});
  EXPECT_EQ(chip_values(rig, split_cor_phase), configured);

  // The full tuning command takes the frequency as its single word, here 300.0 kHz; the other
  // conditions are those set above.
  expect_found(
      rig, tune(rig, command::full_tuning, {3000}),
      {channel_offset, tx_phase, cor_phase, split_cor_phase, offset_phase, split_offset_phase});
  EXPECT_NEAR(rig.chip.frequency(), 3000, 2);
}

TEST_P(SplitTuning, TheSingleSweepsOfTheSplitPartLeaveTheMainPartAlone) {
  set_conditions(rig, 1);
  const Words configured = chip_values(rig, cor_phase);
  expect_found(rig, tune(rig, {split_cor_phase}), {split_cor_phase});
  expect_found(rig, tune(rig, {split_offset_phase}), {split_offset_phase});
  EXPECT_EQ(chip_values(rig, cor_phase), configured);
}

using UnsplitTuning = Tuning;
VEXA_TEST_ENGINES(UnsplitTuning, tessell2, tessell4);

TEST_P(UnsplitTuning, ASweepOfTheSplitPartChangesNothing) {
  for (const uint16_t kind : {split_cor_phase, split_offset_phase}) {
    // Without a split part the sweep ends at once: the completion is the sole report, and not one
    // register is written.
    EXPECT_THAT(tune(rig, {kind}), ElementsAre(completion));
    EXPECT_THAT(rig.chip.take_writes(), IsEmpty());
  }
}

// The VX3330 keeps the split part's delays of the words that it was given last; the NR50 clears
// them.
TEST_P(UnsplitTuning, AFullTuningSkipsTheSplitPart) {
  const Words split_delays{10, 11, 12, 13};
  Words cor_words{4};
  // Each word pairs a split delay with a main delay of 1, so 10 becomes 0x0A01. The leading 4 is
  // the count that the command expects before the list.
  for (const uint16_t delay : split_delays) cor_words.push_back(low16(delay << 8 | 1));
  // The lists go in a fixed order, each behind its count: no channel offsets, no TX phases, four
  // COR words, no offset phases and one split offset phase of 21.
  tune(rig, conditions(host_settings) + Words{0, 0} + cor_words + Words{0, 1, 21});
  ASSERT_EQ(chip_values(rig, split_cor_phase), split_delays);
  ASSERT_EQ(chip_values(rig, split_offset_phase), Words{21});

  expect_found(rig, tune(rig, conditions(all_sweeps)), plain_sweeps);
  EXPECT_EQ(chip_values(rig, split_cor_phase),
            kind().chip == ChipKind::nr50 ? Words(4, 0) : split_delays);
  EXPECT_EQ(chip_values(rig, split_offset_phase), Words{0}) << "as the start of the tuning left it";
}

// The command for a full tuning goes on with a single sweep that was cut short on the NR50; on the
// VX3330 it always runs them all.
using ResumedTuning = Tuning;
VEXA_TEST_ENGINES(ResumedTuning, tessell2, tessell4);

TEST_P(ResumedTuning, TheFullTuningCommandKeepsTheKindOfASweepThatWasCutShort) {
  set_conditions(rig, 1);
  rig.ask(command::tuning, {tx_phase});
  // The sweep has 32 settings of one frame each, so five steps leave it unfinished when the reset
  // comes.
  rig.step(5);
  rig.ask(command::reset);
  rig.take_baseline();

  const std::vector<Report> reports = tune(rig, command::full_tuning, {3000});
  expect_found(rig, reports, kind().chip == ChipKind::nr50 ? Words{tx_phase} : plain_sweeps);
  EXPECT_NEAR(rig.chip.frequency(), 3000, 2);
}

// A split part without its route has no lines to measure, but still rows to divide by: its sweeps
// run, find nothing and choose the first value.
using UnroutedTuning = EngineTest;
VEXA_TEST_ENGINES(UnroutedTuning, tessell2, tessell4);

TEST_P(UnroutedTuning, ASweepOfTheSplitPartChoosesItsFirstValue) {
  Rig rig(kind(), small_config(kind(), 2).set("split_route", 0));
  rig.start();
  for (const uint16_t sweep : {split_cor_phase, split_offset_phase}) {
    const Words zeros(sweep == split_cor_phase ? 4 : 1, 0);
    const std::vector<Report> reports = tune(rig, {sweep});
    EXPECT_THAT(only(result_report + sweep, reports),
                ElementsAre(Words{low16(result_report + sweep), low16(zeros.size())} + zeros));
    // Finding nothing does not shorten a sweep: all 128 delays or 32 phases are still tried and
    // reported.
    EXPECT_EQ(only(setting_report + sweep, reports).size(), sweep == split_cor_phase ? 128u : 32u);
    EXPECT_EQ(chip_values(rig, sweep), zeros);
  }
  EXPECT_THAT(rig.errors(), IsEmpty());
}

// Only the first sense channels are wired, so that some COR groups and one half of the offset
// phase table have none: those keep the first value of their range.
using SparseTuning = EngineTest;
VEXA_TEST_ENGINES(SparseTuning, tessell, tessell2, tessell4);

TEST_P(SparseTuning, AGroupWithoutChannelsKeepsTheFirstValue) {
  standin::Configuration config = small_config(kind());
  standin::Wiring wiring = config.wiring();
  std::ranges::fill(wiring.sense, standin::Wiring::unused);
  for (uint8_t col = 0; col < panel_cols; ++col) wiring.sense[col] = col;
  Rig rig(kind(), config.set_wiring(wiring));
  rig.start();
  rig.chip.set_optimum(hidden);

  const auto& ends = rig.chip.map().cor_phases.group_ends;
  // The ends are exclusive, so the first end above the last wired channel belongs to the group
  // that holds this channel. If the ends began 5, 10 and the last wired channel were 9, the answer
  // would be group 1.
  const auto last_wired_group = std::ranges::upper_bound(ends, panel_cols - 1) - ends.begin();
  Words cor_phases;
  for (int group = 0; group < 4; ++group) {
    cor_phases.push_back(group <= last_wired_group ? hidden.cor_phases[group] : 0);
  }
  // The first value of this range is -16, not 0, unlike that of the COR delays above.
  const Words offset_phases{low16(hidden.offset_phases[0]), low16(-16)};

  const std::vector<Report> reports = tune(rig, conditions(all_sweeps));
  EXPECT_THAT(only(result_report + cor_phase, reports),
              ElementsAre(Words{result_report + cor_phase, 4} + cor_phases));
  EXPECT_THAT(only(result_report + offset_phase, reports),
              ElementsAre(Words{result_report + offset_phase, 2} + offset_phases));
  EXPECT_EQ(chip_values(rig, cor_phase), cor_phases);
  EXPECT_EQ(chip_values(rig, offset_phase), offset_phases);
  EXPECT_THAT(rig.errors(), IsEmpty());
}

TEST_P(Tuning, TheFramesOfASettingAreAveragedInTheEnginesOwnArithmetic) {
  rig.ask(command::tuning, conditions(all_sweeps, 3));
  rig.step(2 + 3 * 8);
  const bool in_integers = kind().chip == ChipKind::nr50;
  float sum = 0;
  int settings = 0;
  for (const Report& report : rig.take_reports()) {
    if (report[0] == report::frame) {
      int total = 0;
      // Summing one pixel per row gives the first column, which the first value of a setting
      // report stands for during the channel offset sweep.
      for (int row = 0; row < panel_rows; ++row) total += pixels_of(report)[row * panel_cols];
      // The NR50 divides in integers and loses a remainder at both divisions, in every frame. With
      // 10 rows and a total of 1005, three equal frames give 3 * 33 = 99 there, but 100.5 in
      // floating point.
      sum += in_integers ? total / panel_rows / 3 : static_cast<float>(total) / panel_rows / 3;
    } else {
      EXPECT_EQ(report[3], settings++);
      // The report closes its setting, so the sum is taken and set back to 0 for the next one. The
      // cast drops the fraction, as the report's word does.
      EXPECT_EQ(wrap16(report[5]), static_cast<int>(std::exchange(sum, 0)));
    }
  }
  EXPECT_EQ(settings, 8);
}

TEST_P(Tuning, TheHostsSettingsReachTheChip) {
  const int channels = rig.chip.map().sense_channels;
  // An engine with a split part is given one offset per channel, the others a single offset that
  // goes to all channels.
  const Words offsets = kind().has_split_part ? Words(channels, 0x31) : Words{0x31};
  const Words rest{4, 1, 2, 3, 4, 4, 0x0A05, 0x0B06, 0x0C07, 0x0D08, 2, low16(-9), 10, 1, 21};
  EXPECT_THAT(tune(rig, conditions(host_settings) + Words{low16(offsets.size())} + offsets + rest),
              ElementsAre(Report{0x02CA, 0}));

  // 0x31 arrives as 0x11: the bit 0x20 does not reach the chip's offset.
  EXPECT_EQ(chip_values(rig, channel_offset), Words(channels, 0x11));
  EXPECT_THAT(chip_values(rig, tx_phase), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(chip_values(rig, cor_phase), ElementsAre(5, 6, 7, 8));
  EXPECT_THAT(chip_values(rig, split_cor_phase), ElementsAre(10, 11, 12, 13));
  EXPECT_THAT(chip_values(rig, offset_phase), ElementsAre(low16(-9), 10));
  if (kind().has_split_part) {
    EXPECT_THAT(chip_values(rig, split_offset_phase), ElementsAre(21));
  }
}

TEST_P(Tuning, AnUnsoundCommandIsRefusedAndChangesNothing) {
  const Words host = conditions(host_settings);
  // After the malformed conditions come broken lists: three counts instead of five; a list that
  // promises two values and holds one; five TX phases where four fit; and 37 offsets. That last
  // command is complete, with 37 values and four empty lists making 41 zeros, so it is the count
  // of 37 that is refused.
  const Words unsound[] = {
      {},
      {all_sweeps, 2500, 16, 2},
      {all_sweeps, 2500, 16, 2, 0},
      {all_sweeps, 2500, 0, 2, 1},
      {all_sweeps, 2500, 256, 2, 1},
      host + Words{0, 0, 0},
      host + Words{0, 0, 0, 2, 7},
      host + Words{0, 5, 1, 2, 3, 4, 5, 0, 0, 0},
      host + Words{37} + Words(41, 0),
  };
  const auto refusal = ElementsAre(Report{report::refusal, 0});
  for (const Words& words : unsound) EXPECT_THAT(rig.ask(command::tuning, words), refusal);
  EXPECT_THAT(rig.ask(command::full_tuning), refusal);
  rig.step(2);
  EXPECT_THAT(rig.chip.take_writes(), IsEmpty());

  // A single sweep runs on stored conditions. It gets 365.0 kHz and not the 250.0 kHz of the
  // refused commands, which shows that none of these was kept.
  rig.ask(command::tuning, {tx_phase});
  rig.step();
  EXPECT_NEAR(rig.chip.frequency(), 3650, 2);
}

TEST_P(Tuning, AnImpossibleFrequencyFailsTheSetUp) {
  rig.ask(command::full_tuning, {4001});
  rig.step();
  EXPECT_THAT(rig.errors(), Contains("Invalid frequency 400.1 kHz"));
  // The VX3310 carries on with the tuning despite the error, while the other chips give it up and
  // are brought up again.
  if (kind().chip == ChipKind::vx3310) {
    EXPECT_TRUE(rig.step_until(setting_report + channel_offset, 4)) << "on the old frequency";
  } else {
    rig.await_bring_ups(2);
    EXPECT_EQ(rig.logged("sensor tuning setup failed (-1)"), 1);
  }
}

TEST_P(Tuning, ATuningThatInterruptsATestOrATuningHasASetUpOfItsOwn) {
  set_conditions(rig, 1);
  rig.ask(command::single_drive_test, {0});
  rig.step(3);
  expect_found(rig, tune(rig, {tx_phase}), {tx_phase});

  const Words configured = chip_values(rig, cor_phase);
  // Nine frames reach only a few of the 128 delays. The tuning that cuts in must put the
  // configured delays back instead of leaving the one being tried.
  rig.ask(command::tuning, {cor_phase});
  rig.step(9);
  expect_found(rig, tune(rig, {channel_offset}), {channel_offset});
  EXPECT_EQ(chip_values(rig, cor_phase), configured);

  // Clearing the packets here means that a drive test found among them later was started after
  // both tunings.
  rig.take_packets();
  rig.take_baseline();
  rig.ask(command::sense_offset, {1});
  if (kind().chip == ChipKind::vx3310) {
    EXPECT_TRUE(rig.step_until(0x80E2, 2)) << "the end of a tuning clears what is pending";
    return;
  }
  // The endless test has waited through both tunings. The next command finds it still pending, and
  // it starts again on a set-up of its own. It still holds off the request for another test.
  EXPECT_FALSE(rig.step_until(0x80E2, 4));
  const auto starts_drive_test = [](const Words& packet) {
    return packet[0] == 0x00F8 && packet[2] != 0;
  };
  EXPECT_THAT(rig.take_packets(), Contains(testing::Truly(starts_drive_test)));
  EXPECT_THAT(ids_of(rig.take_reports()), testing::Each(report::frame));
}

// While the first set-up runs, a second request and its frame arrive. While the second runs, a
// frame lands between the two echoes.
TEST_P(Tuning, TheEchoOfAReplacedSetUpConfirmsNothing) {
  const int frame_samples = (panel_rows + 1) * panel_cols;
  int set_ups = 0;
  rig.on_packet = [&](const Words& packet) {
    // This packet writes 0 to the scan mode, which stops the chip's free run. The test uses it as
    // the mark of a set-up.
    if (packet != Words{0x00D2, 3, rig.chip.map().scan_mode, 1, 0}) return;
    // Just the first set-up provokes another request; without the count, each set-up would ask for
    // the next one endlessly.
    if (++set_ups == 1) rig.send(command::tuning, {tx_phase});
    deliver_frame(rig, frame_samples);
  };
  rig.ask(command::tuning, {tx_phase});
  rig.step();
  deliver_frame(rig, panel_rows * panel_cols - 1);  // too short to count
  rig.settle();
  EXPECT_EQ(set_ups, 2);
  // Two set-ups ran, yet no frame was passed on: the echo of the first must not count for the
  // second, nor may the frames that landed in between.
  EXPECT_THAT(rig.take_reports(), IsEmpty());

  rig.step();
  EXPECT_THAT(ids_of(rig.take_reports()), Contains(report::frame));
}

}  // namespace
}  // namespace vexa::test
