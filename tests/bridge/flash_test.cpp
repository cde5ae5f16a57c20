#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/bridge/host.h"

namespace vexa::test {
namespace {

using Flash = BridgeTest;
using standin::flash_checksum;

TEST_F(Flash, TheBoardHoldsTheImageByteForByte) {
  const Buffer image = pattern(3001);
  for (const BoardModel& model : {BoardModel{}, BoardModel{.report_length = 255},
                                  BoardModel{.path_b = true, .report_length = 512}}) {
    start(model);
    ASSERT_EQ(bridge->enter_boot_loader(0, 0), 0);
    EXPECT_EQ(bridge->flash(0, 0xF123, image.data(), 3001), 0);
    EXPECT_EQ(board->flash(0xF123, 3001), image);
    EXPECT_EQ(bridge->read_flash_crc(0, 0xF123, 3001), flash_checksum(image));
  }
}

TEST_F(Flash, CommandsOnTheWire) {
  start();
  const Buffer image = pattern(130);
  const auto chunk = [&](size_t from, size_t size) {
    return hex(Bytes(image).subspan(from, size));
  };
  // Only a mode above 0 gives the boot loader its time to start.
  for (const int mode : {0, -1, 1}) {
    const uint64_t start_ms = platform::milliseconds();
    EXPECT_EQ(bridge->enter_boot_loader(0, mode), 0);
    const uint64_t elapsed_ms = platform::milliseconds() - start_ms;
    EXPECT_EQ(elapsed_ms >= 380u, mode > 0) << mode;
  }
  EXPECT_EQ(bridge->flash(0, 0x1234, image.data(), 130), 0);
  EXPECT_EQ(bridge->flash(0, 0xFFFF, nullptr, 0), 0);
  board->tamper([](Buffer& reply) { reply = pattern(64, "03 05 FE 34 12"); });
  EXPECT_EQ(bridge->read_flash_crc(0, 0x0102, 0x0304), 0x1234);
  board->tamper({});
  EXPECT_EQ(bridge->exit_boot_loader(0), 0);
  EXPECT_EQ(written.take(), (Lines{"02 05 F0 02 00", "02 05 F0 02 FF", "02 05 F0 02 01",
                                   "02 07 E2 12 34 00 82", "02 40 E0 3C " + chunk(0, 60),
                                   "02 40 E0 3C " + chunk(60, 60), "02 0E E0 0A " + chunk(120, 10),
                                   "02 07 E2 FF FF 00 00", "02 07 FB 01 02 03 04", "02 04 F2 00"}));
}

TEST_F(Flash, ARangeThatDoesNotFitWritesNothing) {
  start();
  const Buffer image = pattern(0x10000);
  for (const auto& [address, length] : {std::pair{0x10000, 1}, {0, 0x10000}, {-1, 1}, {0, -1}}) {
    EXPECT_EQ(bridge->flash(0, address, image.data(), length), -12);
    EXPECT_EQ(bridge->read_flash_crc(0, address, length), 0);
  }
  EXPECT_EQ(bridge->flash(0, 0, nullptr, 1), -12);
  EXPECT_EQ(written.take(), Lines{});
}

TEST_F(Flash, TheFirstFailureEndsTheImage) {
  start();
  const Buffer image = pattern(200);
  EXPECT_EQ(bridge->flash(0, 0, image.data(), 200), -12);  // outside the boot loader
  EXPECT_EQ(written.take().size(), 1u);

  ASSERT_EQ(bridge->enter_boot_loader(0, 0), 0);
  written.take();
  board->tamper([replies = 0](Buffer& reply) mutable {
    if (++replies == 3) reply[2] = 0xE3;  // the reply to another command
    if (replies > 3) reply[3] = 1;
  });
  EXPECT_EQ(bridge->flash(0, 0, image.data(), 200), -12);
  EXPECT_EQ(written.take().size(), 3u);
  EXPECT_EQ(bridge->exit_boot_loader(0), -5);
}

TEST_F(Flash, ALateChecksumNeverPassesForTheNext) {
  start();
  board->hold(true);
  EXPECT_EQ(bridge->read_flash_crc(0, 0, 1), 0);

  // The first reply arrives while the second is awaited, and the second a good while after it.
  platform::Event asked;
  board->watch([&](Bytes) {
    board->hold(false);
    board->hold(true);
    asked.set();
  });
  platform::Thread releaser;
  ASSERT_TRUE(releaser.start([&] {
    asked.wait();
    board->wait_until_read();
    platform::sleep_ms(50);
    board->hold(false);
  }));
  EXPECT_EQ(bridge->read_flash_crc(0, 0, 2), flash_checksum(board->flash(0, 2)));
  releaser.join();

  // The first reply arrives while the second is awaited, and the second too late.
  board->watch({});
  board->hold(true);
  EXPECT_EQ(bridge->read_flash_crc(0, 0, 3), 0);
  board->watch([&](Bytes) {
    board->hold(false);
    board->hold(true);
  });
  EXPECT_EQ(bridge->read_flash_crc(0, 0, 4), 0);
  board->watch({});
  board->hold(false);
  board->wait_until_read();
  EXPECT_EQ(bridge->read_flash_crc(0, 0, 5), flash_checksum(board->flash(0, 5)));
}

}  // namespace
}  // namespace vexa::test
