// Resets, chips and configurations that fail, and frames that no sound chip sends.
#include <random>

#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const Report config_status{report::config_status, 1, 0x1F10};

// Unlike the host's reset, the chip reset does not wait five seconds for a bring-up. The engine
// must leave the chip stopped, and come back when it is started again under sound conditions.
std::vector<std::string> errors_of_a_failed_reload(Rig& rig) {
  rig.take_lines();
  rig.send(command::reset_chip);
  rig.await_line("re-loading configuration FAILED!");
  EXPECT_FALSE(rig.chip.scanning());
  const std::vector<std::string> errors = rig.errors();

  rig.chip.set_faults({});
  rig.config.install();
  rig.start();
  EXPECT_TRUE(finds_a_finger(rig));
  return errors;
}

using Recovery = EngineTest;
VEXA_TEST_ENGINES(Recovery, tessell, tessell2, tessell4);

constexpr size_t frame_head_words = 5;  // id, length, tag, status, data length

// Lets the chip scan, changes the data words of its frame, and hands the frame to the engine.
void deliver_changed_frame(Rig& rig, const std::function<void(std::span<uint16_t>)>& change) {
  Words packet = to_words(rig.chip.scan());
  ASSERT_EQ(packet.at(0), standin::frame_packet_id);
  change(std::span(packet).subspan(frame_head_words));
  rig.deliver(to_bytes(packet));
  rig.settle();
}

// What a finger that rests on the panel for so many frames is told, one mark for each frame: the
// noise level of the report that shows the finger alone and in its place, '.' when there is no
// report, and 'x' when a report shows anything else. Then it is lifted.
std::string reports_of_a_resting_finger(Rig& rig, int frames) {
  const standin::Object resting = standin::finger(8.3, 5.6);
  rig.panel.place({resting});
  std::string marks;
  for (int frame = 0; frame < frames; ++frame) {
    rig.step();
    char mark = '.';
    for (const Report& report : only(report::touches, rig.take_reports())) {
      const std::vector<Touch> touches = touches_of(report, rig.config);
      const bool right = touches.size() == 1 && distance(touches[0], resting) < 0.25;
      if (mark != 'x') mark = right ? static_cast<char>('0' + (report[2] >> 4 & 15)) : 'x';
    }
    marks += mark;
  }
  rig.panel.lift();
  rig.step(5);
  rig.take_reports();
  return marks;
}

constexpr int resting_frames = 45;
const std::string every_frame_and_quiet(resting_frames, '0');

// A discharge can lift the reference row of one frame. The noise that it shows may cost a few
// reports, but not more, and once it has passed each frame is reported again as before.
TEST_P(Recovery, OneFrameWithAJumpInTheReferenceRowIsSoonForgotten) {
  for (const standin::Conditions& conditions :
       {standin::Conditions{.baseline_spread = 10}, quiet_conditions()}) {
    SCOPED_TRACE(conditions.noise_rms == 0 ? "without noise" : "with a little noise");
    Rig rig(kind());
    rig.panel.set_conditions(conditions);
    rig.start();
    EXPECT_EQ(reports_of_a_resting_finger(rig, resting_frames), every_frame_and_quiet);

    const size_t pixels = rig.panel.rows() * rig.panel.cols();
    deliver_changed_frame(rig, [&](std::span<uint16_t> data) {
      for (uint16_t& sample : data.subspan(pixels, rig.panel.cols())) sample += 800;
    });
    const std::string settling = reports_of_a_resting_finger(rig, resting_frames);
    EXPECT_EQ(settling.find('x'), settling.npos) << settling;
    EXPECT_LT(settling.find_last_of('.'), 25u) << settling;
    for (int touch = 0; touch < 2; ++touch) {
      EXPECT_EQ(reports_of_a_resting_finger(rig, resting_frames), every_frame_and_quiet);
    }
  }
}

// A loose cable can fill frames with the extremes of the converter. Whatever they leave, a start
// that succeeds after them reports no touch that the panel does not hold, and the finger as the
// first start does.
TEST_P(Recovery, ANewStartForgetsHostileFrames) {
  Rig rig(kind());
  rig.start();
  const std::string first_start = reports_of_a_resting_finger(rig, resting_frames);
  EXPECT_EQ(first_start, every_frame_and_quiet);

  std::mt19937 coin(14);
  for (int frame = 0; frame < 100; ++frame) {
    deliver_changed_frame(rig, [&](std::span<uint16_t> data) {
      for (uint16_t& word : data) word = coin() & 1 ? 0x7FFF : 0x8000;
    });
  }
  rig.take_reports();
  ASSERT_EQ(rig.init(), 0);
  rig.take_baseline();
  EXPECT_EQ(reports_of_a_resting_finger(rig, resting_frames), first_start);
  rig.step(10);
  EXPECT_THAT(only(report::touches, rig.take_reports()), IsEmpty());
}

TEST_P(Recovery, AFailedCalibrationIsRepeated) {
  Rig rig(kind());
  rig.chip.set_faults({.low_dco_failures = 2, .high_dco_failures = 1, .afe_failures = 1});
  rig.start();
  EXPECT_THAT(rig.errors(),
              ElementsAre("DCO calibration failed (Nmin)", "DCO calibration failed (Nmin)",
                          "DCO calibration failed (Nmax)", "AFE calibration failed"));
  EXPECT_NEAR(rig.chip.frequency(), 1500, 2);
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Recovery, AFailedWriteIsLoggedAndTheRestGoesOn) {
  Rig rig(kind());
  rig.chip.set_faults({.unwritable = rig.chip.map().frame_period});
  rig.start();
  EXPECT_THAT(rig.errors(), ElementsAre(testing::StartsWith("failed to write chip address[0x")));
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Recovery, TheHostsResetLoadsTheFileAgain) {
  Rig rig(kind());
  rig.start();
  const std::vector<uint32_t> record = rig.record();
  standin::Configuration(rig.config).set("DefaultScanFrequency", 3300).install();

  std::vector<Report> expected{config_status};
  if (kind().chip == standin::ChipKind::vx3310) {
    expected.insert(expected.begin(), {report::operating_mode, 1, 2});
  }
  EXPECT_EQ(rig.ask(command::reset), expected);
  EXPECT_EQ(rig.take_packets().at(0), (Words{0x20, 3, 0, 0, 0}));
  EXPECT_EQ(rig.bring_ups(), 2);
  EXPECT_NEAR(rig.chip.frequency(), 3300, 2);
  EXPECT_NE(rig.record(), record);
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
  EXPECT_THAT(rig.errors(), IsEmpty());
}

TEST_P(Recovery, AfterTheChipsOwnResetFramesWaitForTheHosts) {
  Rig rig(kind());
  rig.start();
  rig.chip.signal_reset();
  rig.step();
  if (kind().heeds_reset_bit) {
    rig.await_bring_ups(2);
    rig.take_baseline();
    EXPECT_FALSE(finds_a_finger(rig));
    EXPECT_THAT(rig.ask(command::reset), Contains(config_status));
    rig.take_baseline();
  }
  EXPECT_TRUE(finds_a_finger(rig));
  EXPECT_EQ(rig.bring_ups(), kind().heeds_reset_bit ? 2 : 1);
}

using ResetBit = EngineTest;
VEXA_TEST_ENGINES(ResetBit, tessell2, tessell4);

// The bring-up that follows must also end what the board does for a test, or no frame would fit.
TEST_P(ResetBit, EndsATestAndATuningToo) {
  Rig rig(kind());
  rig.start();
  const std::pair<uint16_t, Words> requests[] = {
      {command::sense_test, {1000}}, {command::full_self_test, {}}, {command::full_tuning, {2500}}};
  int bring_ups = rig.bring_ups();
  for (const auto& [id, words] : requests) {
    SCOPED_TRACE(id);
    rig.send(id, words);
    rig.step(3);
    rig.chip.signal_reset();
    rig.step();
    rig.await_bring_ups(++bring_ups);
    EXPECT_THAT(rig.ask(command::reset), Contains(config_status));
    rig.take_baseline();
    EXPECT_TRUE(finds_a_finger(rig));
  }
}

TEST_P(Recovery, AChipThatIsNotRecognisedFailsTheLoad) {
  Rig rig(kind());
  rig.start();
  const uint16_t next_chip = rig.chip.map().chip_id + 2;
  for (const standin::Faults& faults :
       {standin::Faults{.chip_id = next_chip}, {.chip_id = 0xFFFF}, {.short_replies = true}}) {
    rig.chip.set_faults(faults);
    EXPECT_THAT(errors_of_a_failed_reload(rig),
                testing::IsSupersetOf({"Un-recognized chip!", "Chip Initialization failed(-1)!"}));
  }
}

TEST_P(Recovery, SettingsThatCannotWorkFailTheLoad) {
  Rig rig(kind());
  rig.start();
  const standin::RegisterMap& map = rig.chip.map();
  const struct {
    const char* setting;
    int value;
    const char* error;
  } cases[] = {
      {"row", 9, "row"},
      {"row", kind().most_main_rows + 1, "row"},
      {"col", 2, "col"},
      {"col", map.sense_channels + 1, "col"},
      {"freq[0].nine_region_gain[0]", 0, "nine_region_gain"},
      // Whether it scans with the configuration, tests with it or has it in reserve.
      {"freq[0].mutual_cycle", 0x100, "_freq_config[0].mutual_cycle (0) for frequency 1500!"},
      {"freq[1].mutual_cycle", 0, "_freq_config[1].mutual_cycle (0) for frequency 2400!"},
      {"freq[2].mutual_cycle", 0x200, "_freq_config[2].mutual_cycle (0) for frequency 3300!"},
      {"config_count", 8, "count"},
      {"config_count", 0, "couldn't find default scan freq"},
      {"row_array[0]", map.drive_channels, "Invalid Channel Mapping!"},
      {"col_array[0]", map.sense_channels, "Invalid Channel Mapping!"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(std::string(bad.setting) + " = " + std::to_string(bad.value));
    standin::Configuration(rig.config).set(bad.setting, bad.value).install();
    EXPECT_THAT(errors_of_a_failed_reload(rig), Contains(HasSubstr(bad.error)));
  }
}

// Else every bring-up would fail when it programs the frequency, and be tried again for ever.
TEST_P(Recovery, AScanFrequencyThatTheChipCannotTakeFailsTheLoad) {
  Rig rig(kind());
  rig.start();
  standin::Configuration(rig.config)
      .set("freq[0].frequency", 4100)
      .set("DefaultScanFrequency", 4100)
      .install();
  EXPECT_THAT(errors_of_a_failed_reload(rig), Contains("Invalid frequency 410.0 kHz"));
  // The NR50 puts its second frequency so many kHz below the first.
  if (kind().chip == standin::ChipKind::nr50) {
    standin::Configuration(rig.config).set("F2F1_Percentage", 150).install();
    EXPECT_THAT(errors_of_a_failed_reload(rig),
                Contains("Invalid F2F1_Percentage (150) for frequency 1500!"));
  }
}

// The VX3310 engine falls back to the first configuration, which the index then names.
TEST_P(Recovery, AfterALoadWithoutAScanConfigurationTheIndexNamesNone) {
  Rig rig(kind(), test_config(kind()).set("DefaultScanFrequency", 2400));
  rig.start();
  standin::Configuration(rig.config).set("config_count", 0).install();
  rig.send(command::reset_chip);
  rig.await_line("re-loading configuration FAILED!");
  const uint16_t none = kind().chip == standin::ChipKind::vx3310 ? 0 : 0xFF;
  EXPECT_THAT(rig.ask(command::get_config_index),
              ElementsAre(Report{report::config_index, 1, none}));
}

TEST(Recovery3310, ChannelsThatShareAPinFailTheLoad) {
  Rig rig(tessell);
  rig.start();
  standin::Configuration(rig.config).set("row_array[14]", 255).set("row_array[15]", 14).install();
  EXPECT_THAT(errors_of_a_failed_reload(rig), Contains("Invalid Channel Mapping!"));
}

TEST_P(Recovery, MalformedChipPacketsAreDropped) {
  Rig rig(kind(), test_config(kind()).set("TouchRptMode", 1));
  rig.start();
  const standin::ChipPacket sound = rig.chip.scan();
  const Words words = to_words(sound);
  const uint16_t data_bytes = words[4];
  // A frame packet with these fields, whose own length is stated truly.
  const auto variant = [&](uint16_t id, uint16_t stated, size_t present) {
    Words packet = words;
    packet.resize(5 + present / 2);
    packet[0] = id;
    packet[1] = static_cast<uint16_t>(6 + present);
    packet[4] = stated;
    return to_bytes(packet);
  };

  for (const size_t length : {size_t{0}, size_t{3}, size_t{9}, sound.size() - 2}) {
    EXPECT_EQ(rig.deliver(std::vector(sound.begin(), sound.begin() + length)), -1) << length;
  }
  // Bytes behind what the head states.
  std::vector<uint8_t> longer = sound;
  longer.push_back(0);
  std::vector<uint8_t> empty_and_one = to_bytes({standin::frame_packet_id, 0});
  empty_and_one.push_back(0);
  for (const std::vector<uint8_t>& packet : {longer, empty_and_one}) {
    EXPECT_EQ(rig.deliver(packet), -1) << packet.size();
  }
  for (const std::vector<uint8_t>& packet : {
           to_bytes({standin::frame_packet_id, 4, 0, 0}),
           variant(standin::frame_packet_id, data_bytes, data_bytes - 2),
           variant(standin::frame_packet_id, data_bytes - 2, data_bytes - 2),
           variant(standin::frame_packet_id, 9000, 9000),
           variant(standin::register_reply_id, data_bytes, data_bytes),
           variant(0, data_bytes, data_bytes),
       }) {
    EXPECT_EQ(rig.deliver(packet), 0);
  }
  rig.settle();
  EXPECT_THAT(rig.take_reports(), IsEmpty());

  EXPECT_EQ(rig.deliver(variant(standin::frame_packet_id, data_bytes, data_bytes)), 0);
  rig.settle();
  EXPECT_THAT(rig.take_reports(), testing::SizeIs(1));
}

}  // namespace
}  // namespace vexa::test
