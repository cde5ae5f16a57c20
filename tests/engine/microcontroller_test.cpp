// What only the VX3330 has: the HSYNC test, and the GSM test with its firmware.
#include <cstdio>
#include <numeric>

#include "common/format.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/process.h"
#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using standin::RegisterWrite;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Exercises the HSYNC test and the GSM test, whose program the engine loads from an image file on
// the host and writes into the chip. The fixture removes any old image and starts a rig, and
// install() supplies an image where a test needs one. The tests then read the chip's recorded
// writes: scan mode changes for HSYNC, and for the download the order of run control and program
// blocks, which download_steps() condenses. The last test uses the other engines, which refuse
// these commands.
class Vx3330 : public testing::Test {
 protected:
  void SetUp() override {
    std::remove(image_path.c_str());
    // The words count up from 0x1234 to 0x3233 without repeating, so a block written to the wrong
    // place shows in the comparison.
    std::iota(program.begin(), program.end(), uint16_t{0x1234});
    rig.start();
  }

  void install(const std::vector<uint8_t>& image) {
    ASSERT_EQ(platform::replace_file(image_path, image), platform::FileResult::ok);
  }

  uint16_t scan_mode() const { return rig.chip.word(0x6011); }

  // The run control's values, and where each block of the program begins, in the order written.
  static std::vector<std::string> download_steps(const std::vector<RegisterWrite>& writes) {
    std::vector<std::string> steps;
    for (const RegisterWrite& write : writes) {
      if (write.address == 0x6012) steps.push_back(format_text("run %X", write.words.at(0)));
      // The program fills 0x3000 to 0x4FFF. Of its writes, those at a multiple of 0x800 are kept,
      // which reduces a long download to four blocks.
      const bool in_program = write.address >= 0x3000 && write.address < 0x5000;
      if (in_program && write.address % 0x800 == 0) {
        steps.push_back(format_text("block %X", write.address));
      }
    }
    return steps;
  }

  Rig rig{tessell2};
  const std::string image_path = platform::host_directory() + "vx3330.bin";
  // Parentheses make 0x2000 zero words; braces would make one word with that value.
  Words program = Words(0x2000);
};

TEST_F(Vx3330, TheHsyncTestReportsTheSignalOnce) {
  rig.ask(command::start_hsync_test);
  const RegisterWrite watch{0x6011, {9}};
  EXPECT_THAT(rig.chip.take_writes(),
              ElementsAre(RegisterWrite{0x6017, {0}}, RegisterWrite{0x6018, {0x7FFF}},
                          RegisterWrite{0x6019, {0x7FFF}}, watch, watch, watch));
  rig.chip.set_hsync(true);
  // Three steps are taken although one report is expected, so that a repeated result would be
  // caught.
  rig.step(3);
  EXPECT_THAT(rig.take_reports(), ElementsAre(Report{report::hsync_result, 0}));
  EXPECT_EQ(scan_mode(), 1);
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_F(Vx3330, TheHsyncTestEndsSilentlyWhenStoppedOrLate) {
  rig.ask(command::start_hsync_test);
  rig.step();
  EXPECT_EQ(scan_mode(), 9);
  rig.ask(command::stop_hsync_test);
  EXPECT_EQ(scan_mode(), 1);

  rig.ask(command::start_hsync_test);
  // This waits in real time, past the limit after which the engine gives up on the signal. The
  // signal that then comes must restore the scan without a result.
  platform::sleep_ms(5100);
  rig.chip.set_hsync(true);
  rig.step();
  EXPECT_EQ(scan_mode(), 1);
  EXPECT_THAT(rig.take_reports(), IsEmpty());
}

TEST_F(Vx3330, TheGsmTestRunsTheImage) {
  install(to_bytes(program));
  // The sum wraps to 16 bits, as the chip's answer does. These words add up to 71725056, which
  // leaves 0x7000.
  const uint16_t result = std::accumulate(program.begin(), program.end(), 0);
  EXPECT_THAT(rig.ask(command::gsm_test), ElementsAre(Report{report::gsm_result, 1, result}));
  EXPECT_EQ(rig.chip.words(0x3000, 0x2000), program);
  EXPECT_THAT(rig.take_lines(), ElementsAre("Message|Tessell: Firmware download succeeded||"));
  const std::vector<RegisterWrite> writes = rig.chip.take_writes();
  // The run control is set to 0 before the first block and to 9F after the last, so the program
  // does not change while it runs.
  EXPECT_THAT(download_steps(writes), ElementsAre("run 0", "block 3000", "block 3800", "block 4000",
                                                  "block 4800", "run 9F"));
  const RegisterWrite power_off{0x6045, {0}};
  EXPECT_EQ(writes.back(), power_off);

  rig.ask(command::microcontroller_off);
  EXPECT_THAT(rig.chip.take_writes(), ElementsAre(power_off));
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_F(Vx3330, AnImageThatIsMissingOrOfTheWrongSizeIsNotSent) {
  rig.ask(command::gsm_test);
  // One byte on either side of the right size, 0x2000 words or 16384 bytes. With the request
  // before any image was installed, this makes three errors.
  for (const size_t size : {16383, 16385}) {
    install(std::vector<uint8_t>(size, 0xFF));
    rig.ask(command::gsm_test);
  }
  const std::string wrong_size = "firmware " + image_path + " has wrong size";
  EXPECT_THAT(rig.errors(),
              ElementsAre("firmware " + image_path + " missing", wrong_size, wrong_size));
  EXPECT_EQ(rig.chip.words(0x3000, 0x2000), Words(0x2000));
}

TEST_F(Vx3330, AFailedWriteFailsTheDownload) {
  install(to_bytes(program));
  rig.chip.set_faults({.unwritable = 0x3900});
  rig.ask(command::gsm_test);
  // The error names the first address of the write that failed. The one from 0x38FA covers 0x3900,
  // six words further on.
  EXPECT_THAT(rig.errors(), Contains("failed to write chip address[0x38FA]: (-1)"));
  EXPECT_THAT(rig.errors(), Contains("failed to send message (-1)"));
  EXPECT_EQ(rig.logged("succeeded"), 0);
  // The download stops at the failure, so the next block, at 0x4000, is never begun.
  EXPECT_EQ(rig.chip.word(0x4000), 0);
  // The scan stays stopped.
  EXPECT_THAT(download_steps(rig.chip.take_writes()),
              ElementsAre("run 0", "block 3000", "block 3800"));
}

using OtherChips = EngineTest;
VEXA_TEST_ENGINES(OtherChips, tessell, tessell4);

TEST_P(OtherChips, RefuseTheseTests) {
  Rig rig(kind());
  rig.start();
  for (const uint16_t id : {command::start_hsync_test, command::stop_hsync_test, command::gsm_test,
                            command::microcontroller_off}) {
    EXPECT_THAT(rig.ask(id), ElementsAre(Report{report::refusal, 0}));
  }
  // The refusal comes from the engine itself: the chip is not sent a single packet.
  EXPECT_THAT(rig.take_packets(), IsEmpty());
}

}  // namespace
}  // namespace vexa::test
