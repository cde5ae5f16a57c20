// What the engines send to their chips, packet by packet.
#include <algorithm>
#include <sstream>

#include "common/format.h"
#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

std::string hex(std::span<const uint16_t> words) {
  std::string text;
  for (const uint16_t word : words) text += format_text(text.empty() ? "%X" : ",%X", word);
  return text;
}

// "6001=8000,0" writes, "2200[32]" writes a table, "6000?1" reads, and "<20,3>" is any other
// packet. The VX3310's unlock words are a build setting, so they count as a table.
std::string describe(const Words& packet) {
  const bool reads = packet[0] == 0xD1 && packet.size() == 4 && packet[1] == 2;
  const bool writes =
      packet[0] == 0xD2 && packet[1] == packet.size() - 2 && packet[3] == packet.size() - 4;
  if (reads) return format_text("%X?%d", packet[2], packet[3]);
  if (!writes) return '<' + hex(packet) + '>';
  if (packet[3] > 4 || packet[2] == 0x302D) return format_text("%X[%d]", packet[2], packet[3]);
  return format_text("%X=", packet[2]) + hex(std::span(packet).subspan(4));
}

// Compares line by line, so that a failure shows as a diff.
void expect_traffic(Rig& rig, const std::string& script) {
  std::string expected;
  std::istringstream items(script);
  for (std::string item; items >> item;) expected += item + '\n';
  std::string sent;
  for (const Words& packet : rig.take_packets()) sent += describe(packet) + '\n';
  EXPECT_EQ(sent, expected);
}

// Gain 7 and the sample's offset for each channel, given the first address of each bank.
std::string channel_settings(const char* pattern, std::initializer_list<int> banks, int bank_size) {
  std::string script;
  int channel = 0;
  for (const int bank : banks) {
    for (int i = 0; i < bank_size; ++i) {
      const int value = 0x8E0 + standin::Optimum().offsets[channel++];
      script += format_text(pattern, bank + 4 * i, value);
    }
  }
  return script;
}

standin::Configuration small_split_panel(const EngineKind& kind) {
  return test_config(kind).set_panel(20, 4, 10).set("F2F1_Percentage", 10);
}

const std::string split_panel_packets =
    " <DA,0,14,4> <DB,0,0,14,100,302,504,706,908,B0A,D0C,F0E,1110,1312> <DC,0,0,4,100,302> ";

void go_idle(Rig& rig) {
  rig.ask(command::set_idle_timeout, {0});
  rig.step(3);
  rig.ask(command::set_idle_timeout, {UINT16_MAX});
}

void touch_once(Rig& rig) {
  rig.panel.place({standin::finger(5, 2)});
  rig.step();
}

TEST(Traffic, OfTheVX3330) {
  Rig rig(tessell2, small_split_panel(tessell2));
  const auto measure_dco = [](const std::string& word) {
    return " 603E=80 6001=8000,0 6028=2C,30 603E=407 6022=" + word +
           " 6026=4E00 6026=4E01 6026?1 6042?1 ";
  };
  ASSERT_EQ(rig.init(), 0);
  expect_traffic(
      rig, "603E=80 6001=8000,0 6000?1" + measure_dco("0") + "<20,3,0,0,0>" + split_panel_packets +
               measure_dco("FF8") +
               "6028=30,A 6026=0 2200[32] 2000[250] 20FA[150] 6007=111 601B=FFFF,F,0,2000 "
               "601F=F,0,0 6025=0 602A=89C,1068,1834 602D=1 602F=5,9,E,14 6033=B 6036=10A "
               "6037=161F,3930,4B42,655A " +
               channel_settings("6028=%X,%X ", {0x04, 0x44, 0x84, 0xC4}, 9) +
               "6034=20 603B=F800 "
               "6022=0,0 6026=1002 6026?1 6080?20 "
               "6034=200 603B=F80 6026=10 6001?1 6001=8000,0 6001=FFFF,0 603E=400 "
               "6022=7B1,9D1 60C8=119 "
               "<DE,10,6001,89C,1068,1834,A8,8,10,20,4,1C0,8000,FFFF,6012,0,9F,3A98> "
               "6003=20 6011=1 6012=9F");

  const std::string acknowledge = " 6001?1 6001=FFFF,0 6001=FFFF,0 ";
  const std::string halt = " 6012=0 6001?1 6001=FFFF,0 " + acknowledge;
  rig.take_baseline();
  go_idle(rig);
  expect_traffic(rig, halt + acknowledge +
                          "6008=5A 6009=FFA6 600E=7FFF 600F=8000 1834[84] "
                          "6003=40 6004=C5 6010=A 6007=666 6012=9F");
  touch_once(rig);
  expect_traffic(rig, halt + "6003=20 6004=0 6011=1 6007=111 6012=9F");
}

TEST(Traffic, OfTheVX3310) {
  Rig rig(tessell, test_config(tessell).set_panel(10, 4));
  const std::string unlock = " 302D[1] 302D[1] 302D[1] 302D[1] ";
  const auto measure_dco = [&](const std::string& word) {
    return " 302E=80 3001=8000 3025=200 302B=F80" + unlock +
           "302F=1 301B=2C,50 302E=407 3016=" + word + " 3019=8E00 3019=8E01 3019?1 3031?1 ";
  };
  ASSERT_EQ(rig.init(), 0);
  expect_traffic(rig,
                 "302E=80 3001=8000 3000?1" + measure_dco("0") +
                     "<20,3,0,0,0> <DA,0,A,4> <DB,0,0,A,100,302,504,706,908> <DC,0,0,4,100,302>" +
                     measure_dco("FF8") + unlock +
                     "301B=30,A 3019=0 2000[32] 2040[128] 3005=111 3011=3FF,0,2000 3014=F,0 3018=1 "
                     "301D=0,2A0,540 3020=10 3021=5,9,E,14 3027=1F,30,42,5A " +
                     channel_settings("301B=%X,%X ", {0x04, 0x44}, 10) +
                     "3025=20 302B=F800 "
                     "302E=400 3016=0,0 3019=2002 3019?1 3200?20 "
                     "3025=200 302B=F80 3019=2010 301B=2C,0 302E=400 302F=0 3016=7B1,17B0 "
                     "<DE,10,3001,1000,12A0,1540,58,8,10,20,4,1C0,8000,FFFF,3010,0,9F,3A98> "
                     "2020[32] 3026=FE0 302C=1F3 3280[20] 301A=1 301B=81,1FF" +
                     unlock + "301B=34,1804 3003=40 300F=1 3010=9F");

  rig.take_baseline();
  go_idle(rig);
  expect_traffic(rig,
                 "3010=0 3001=FFFF 3001=FFFF 3006=5A 3007=FFA6 300C=7FFF 300D=8000 1540[44] "
                 "3003=20 3004=C5 300E=A 3005=666 3010=9F");
  touch_once(rig);
  expect_traffic(rig, "3010=0 3001=FFFF 3003=40 3004=0 300F=1 3005=111 3010=9F");
}

TEST(Traffic, OfTheNR50) {
  Rig rig(tessell4, small_split_panel(tessell4));
  const auto measure_dco = [](const std::string& word) {
    return " 6040=80 6001=8000,0 6029=2C 602A=50 6040=407 6023=" + word +
           " 6027=4E00 6027=4E01 6027?1 6044?1 ";
  };
  ASSERT_EQ(rig.init(), 0);
  expect_traffic(rig,
                 "6040=80 6001=8000,0 6000?1" + measure_dco("0") + "<20,3,0,0,0> <DD,0,1E,16>" +
                     split_panel_packets + measure_dco("FF8") +
                     "6029=30 602A=6 6027=0 2200[32] 2000[250] 20FA[150] 600B=111 601F=7FFF,1F "
                     "6021=200F,0 6026=0 602C=0,3BA,774 602F=1 6031=5,9,E,14 6035=B 6038=10A "
                     "6039=161F,3930,4B42,655A " +
                     channel_settings("6029=%X 602A=%X ", {0x44, 0x84}, 11) +
                     "6036=20 603D=F800 "
                     "6023=0,0 6027=1002 6027?1 6080?20 "
                     "6036=200 603D=F80 6027=10 6001?1 6001=8000,0 6001=FFFF,0 6040=400 "
                     "6023=839,6C1 60AC=12 "
                     "<DE,10,6001,0,3BA,774,A8,8,10,20,4,40,8000,FFFF,6016,0,9F,3A98> "
                     "6003=20 6015=1 6016=9F");

  rig.take_baseline();
  rig.ask(command::set_operating_mode, {1});
  touch_once(rig);
  expect_traffic(rig,
                 "6016=0 6001?1 6001=FFFF,0 6001?1 6001=FFFF,0 6001=FFFF,0 "
                 "6003=20 6004=0 6015=1 600B=111 6016=9F");
}

using FrameRequests = EngineTest;
VEXA_TEST_ENGINES(FrameRequests, tessell, tessell2, tessell4);

// A board that puts no head on frames gets a sync, and then a read request for each frame that the
// chip announces, in words where the set-up gave bytes.
TEST_P(FrameRequests, FollowARefusedInterruptSetUp) {
  Rig rig(kind());
  rig.grants_frame_head = false;
  ASSERT_EQ(rig.init(), 0);
  const std::vector<Words> packets = rig.take_packets();
  const auto setup = std::find_if(packets.begin(), packets.end(),
                                  [](const Words& packet) { return packet[0] == 0xDE; });
  ASSERT_TRUE(setup != packets.end() && setup + 1 != packets.end());
  EXPECT_EQ(setup[1], (Words{0x20, 3, 0, 0, 0}));
  const uint16_t frame_bytes = setup[0].at(2 + 4);

  EXPECT_EQ(rig.step(3), 3);
  const Words request{0xF4, 1, static_cast<uint16_t>(frame_bytes / 2)};
  EXPECT_EQ(rig.take_packets(), std::vector<Words>(3, request));
}

using HostPackets = EngineTest;
VEXA_TEST_ENGINES(HostPackets, tessell, tessell2, tessell4);

TEST_P(HostPackets, ReachTheChipAtOnce) {
  Rig rig(kind());
  rig.start();
  EXPECT_EQ(rig.send(command::power_chip, {0x0121, 0x0112}), 0);
  EXPECT_EQ(rig.send(242), 0);
  EXPECT_EQ(rig.send(248, {0, 7}), 0);
  EXPECT_EQ(rig.send(command::reset_bridge), 0);
  expect_traffic(rig, "<2172,12> <F2> <F8,2,0,7> <E9E9>");

  EXPECT_EQ(rig.send(command::write_registers, {0x0100, 2, 0xAB, 0xCD}), 0);
  EXPECT_EQ(rig.send(command::write_registers, {0x0100, 3, 0xAB, 0xCD}), 0);
  for (const uint16_t count : {252, 253}) {
    Words words{0x0100, count};
    words.resize(2 + count);
    EXPECT_EQ(rig.send(command::write_registers, words), 0);
  }
  expect_traffic(rig, "100=AB,CD 100[252]");

  EXPECT_EQ(rig.send(command::read_registers, {0x0100, 512}), 0);
  EXPECT_EQ(rig.send(command::read_registers, {0x0100, 513}), -1);
  EXPECT_EQ(rig.send(command::read_registers, {0x0100, 0}), 0);
  expect_traffic(rig, "100?512");

  for (const uint16_t no_chip : {0x0000, 0x12FF}) {
    rig.chip.set_faults({.chip_id = no_chip});
    EXPECT_EQ(rig.send(command::read_registers, {rig.chip.map().identity, 1}), -1);
  }
  rig.chip.set_faults({.short_replies = true});
  EXPECT_EQ(rig.send(command::read_registers, {0x0100, 4}), -1);
}

}  // namespace
}  // namespace vexa::test
