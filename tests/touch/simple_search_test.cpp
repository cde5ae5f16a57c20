// Where the frequency search of ZNR50S differs.
#include "tests/touch/search_loop.h"

namespace vexa::touch {
namespace {

TEST(SimpleSearch, AlwaysAscendsAndForgetsEarlierMeasurements) {
  SearchLoop loop(doubting + "target_margin_minimum = 100");
  loop.noise = {100, 90, 90, 90};
  loop.run(1);
  loop.noise[0] = 10;
  EXPECT_EQ(loop.run(5), "n1n2n3t0.");
  // Index 1 falls to 5, far below the 70 of index 0, and still nothing happens; only the 110 below
  // starts a search.
  loop.noise = {70, 5, 80, 80};
  EXPECT_EQ(loop.run(2), "..") << "the noise bound starts no search";
  loop.noise[0] = 110;
  EXPECT_EQ(loop.run(5), "n0n1n2n3t1");
}

TEST(SimpleSearch, OnlyABarePanelEndsTheVerification) {
  SearchLoop loop(verifying);
  loop.noise = {100, 90, 10, 90};
  EXPECT_EQ(loop.run(5), "n0n1n2n3t0");
  // Zero noise at index 0 changes nothing for twelve frames. Only the lift lets t2 through, the
  // index that measured 10.
  loop.noise[0] = 0;
  EXPECT_EQ(loop.run(12), std::string(12, 'h'));
  loop.panel.lift();
  EXPECT_EQ(loop.run(3), "t2..");
}

}  // namespace
}  // namespace vexa::touch
