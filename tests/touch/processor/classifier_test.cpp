/*
 * Checks how a region of touched nodes is judged to hold one or more touches, by templates or by a
 * small neural network. The tests set hand-made templates and weights through settings, which
 * refers into the fixture's configuration, so that the expected scores can be worked out on paper.
 * Some call the matching or network functions directly; others run segmentation first and then the
 * classifier, which reads the segmentation's regions and leaves its probabilities in a verdict.
 * The rest go through the whole processor to test the size checks and the feature dump.
 */
#include <cmath>
#include <fstream>

#include "ZNR50H/detection/networks.h"
#include "ZNR50H/detection/template_matching.h"
#include "common/portable_math.h"
#include "tests/touch/processor/rig.h"

namespace vexa::touch {
namespace {

using testing::ElementsAre;
using testing::FloatNear;

TEST(Resampling, KeepsAWaveThatBothSizesCanHold) {
  // One full turn over the height and one over the width. The smallest side used is 3, and more
  // than two samples per turn are enough to hold the wave, so resampling should lose nothing but
  // rounding.
  const auto wave = [](double down, double along) {
    return 10000 + 4000 * portable::cos_turns(down + 0.1) * portable::sin_turns(along);
  };
  DftTables tables;
  build_dft_tables(tables);
  for (const auto& [height, width, size] :
       {std::array{3, 24, 7}, {12, 5, 4}, {4, 5, 5}, {9, 8, 3}}) {
    RegionImage image{height, width};
    for (int node = 0; node < height * width; ++node) {
      // node / width is the row by integer division. 1.0 * node / width is the row plus the part
      // of a turn along it, and whole turns do not change the sine: node 7 at width 5 gives 1.4,
      // the same as 0.4.
      image.values[node] =
          static_cast<int>(wave(1.0 * (node / width) / height, 1.0 * node / width));
    }
    std::vector<float> grid(size * size);
    resample_profiles(tables, image, size, grid);
    for (int cell = 0; cell < size * size; ++cell) {
      // The tolerance of 2 in 10000 allows for the cast to int above, which cuts off the fraction.
      ASSERT_NEAR(grid[cell], wave(1.0 * (cell / size) / size, 1.0 * cell / size), 2) << size;
    }
  }
}

class Classifier : public ProcessorTest {
 protected:
  // Two templates of a flat 2 x 2 box, whose features are 128, 128 and four times 4096.
  void use_templates() {
    settings.invert_enable = true;
    settings.grid_size = 2;
    settings.two_touches = {2, {3, 1}};
    for (const int start : {0, template_length}) {
      const std::array<int16_t, 6> features{128, 256, 4096, 4096, 4096, 4032};
      std::copy(features.begin(), features.end(), &settings.two_touches.features[start]);
      std::fill_n(&settings.two_touches.weights[start], 6, 32);
    }
  }

  // Says two touches when its input, the node below the box's first, is large.
  static void describe(NetworkConfig& network) {
    network.enable = true;
    network.input_count = network.hidden_count = 1;
    network.output_count = 2;
    network.input_indices[0] = 21;
    network.input_means[0] = 0.25f;
    network.input_scales[0] = 2;
    network.input_offset = 0.5f;
    network.hidden_biases[0] = -1;
    network.hidden_weights[0] = 2;
    network.output_biases = {1, 0};
    network.output_weights = {0, 3};
  }

  // A reference, so changes made here are what the fixture's processor is started with.
  ClassifierConfig& settings = config.classifier;
  const RegionImage flat{2, 2, {700, 700, 700, 700}};
};

TEST_F(Classifier, AClassScoresByItsNearestTemplate) {
  use_templates();
  DftTables tables;
  build_dft_tables(tables);
  const float lowest = std::numeric_limits<float>::lowest();
  // The offset, then 32 * (128^2 / 128) / 4096 and 32 * (64^2 / 128) / 4096.
  EXPECT_EQ(match_templates(settings, tables, flat, true),
            (ClassValues{lowest, -1 - 1 - 0.25f, lowest, lowest}));
  // A region that cannot be matched gives no result at all, which differs from a lowest score for
  // each class.
  EXPECT_EQ(match_templates(settings, tables, {1, 4}, true), std::nullopt);
}

TEST_F(Classifier, TemplateScoresAreBlendedUntilARegionHasSettled) {
  use_templates();
  settings.one_touch = settings.two_touches;
  settings.max_regions = 1;
  settings.match_distance = 2;
  RegionShapeClassifier classifier;
  create_classifier(classifier);
  SegmentationModule segmentation;
  create_segmentation(segmentation, 3, 2);
  const std::vector<int16_t> delta{700, 700, 0, 700, 700, 0};
  run_segmentation(segmentation, delta, to_signal(60), to_signal(700));
  // Runs the classifier repeatedly on the same segmentation, so only its history and the settings
  // change the scores. The verdict holds probabilities, and their logarithms bring the scores
  // back.
  const auto scores_after = [&](int frame_count) {
    while (frame_count-- > 0) run_classifier(classifier, settings, segmentation);
    const ClassValues& probabilities = classifier.verdict.probabilities[0];
    return std::array{std::log(probabilities[0]), std::log(probabilities[1])};
  };
  const auto near = [](float score) { return FloatNear(score, 0.01f); };

  EXPECT_THAT(scores_after(1), ElementsAre(near(-2.25f), near(-2.25f)));
  // The raw score for two touches falls to -6 - 1.25 = -7.25, but each run moves the blended one
  // only a fifth of the way: 0.8 * -2.25 + 0.2 * -7.25 = -3.25. After 27 more runs 5 * 0.8^28,
  // about 0.01, is left of the gap.
  settings.two_touches.offsets = {6, 6};
  EXPECT_THAT(scores_after(1), ElementsAre(near(-2.25f), near(-3.25f)));
  EXPECT_THAT(scores_after(27), ElementsAre(near(-2.25f), near(-7.24f)));
  // The thirtieth run ends the blending, so two touches show their raw score. The probability of
  // one touch is now 0, whose logarithm is -INFINITY.
  EXPECT_THAT(scores_after(1), ElementsAre(-INFINITY, near(-7.25f)));
  // No class is likely now, so the region counts as one touch.
  EXPECT_FLOAT_EQ(classification_score(classifier.verdict, segmentation, 5), std::log(0.75f));

  // Scores above 0 keep their order.
  classifier.history = {};
  settings.one_touch.offsets = {-200, -200};
  settings.two_touches.offsets = {-203, -203};
  // The raw scores are 198.75 and 201.75, whose exponentials do not fit in a float. Taken relative
  // to the larger one they become -3 and 0.
  EXPECT_THAT(scores_after(1), ElementsAre(near(-3), near(0)));
}

TEST_F(Classifier, TheGateDecidesWhetherTouchesAreCounted) {
  const auto probabilities = [&] { return network_probabilities(settings, network_input(flat)); };
  describe(settings.count_network);
  // Softmax of the outputs 1 and 3 * tanh(1), which is about 2.28: 1 / (1 + exp(-1.28)) is about
  // 0.78. Two outputs are in use, so the other two classes stay at 0.
  const float two = 1 / (1 + std::exp(1 - 3 * std::tanh(1.0f)));
  EXPECT_THAT(probabilities(), ElementsAre(FloatNear(1 - two, 1e-6f), FloatNear(two, 1e-6f), 0, 0));

  // The gate gets the same weights, so its second output wins, and the region is taken for one
  // touch whatever the count network says.
  describe(settings.gate_network);
  EXPECT_EQ(probabilities()[0], 0.9999f);
  // Now 10 beats 2.28, the gate's first output wins and the count network's answer comes through.
  settings.gate_network.output_biases[0] = 10;
  EXPECT_NEAR(probabilities()[1], two, 1e-6f);
  // With the gate open but nothing to count with, two touches get an even share among four
  // classes.
  settings.count_network.enable = false;
  EXPECT_EQ(probabilities()[1], 0.25f);
}

// One touch makes a round region at the reference level; two touches side by side, a long one.
class OneOrTwo : public Classifier {
 protected:
  // The first touch covers columns 1 to 3 and the second 4 to 6, so they meet and form one region
  // of 3 x 6 nodes. There is room for two at most: a third would reach column 9, past the end of
  // the row.
  static std::vector<int16_t> delta_of(int touches) {
    std::vector<int16_t> delta(5 * 9, 0);
    for (int touch = 0; touch < touches; ++touch) {
      for (int row = 1; row <= 3; ++row) {
        for (int column = 1 + 3 * touch; column <= 3 + 3 * touch; ++column) {
          delta[row * 9 + column] = row == 2 && column == 2 + 3 * touch ? 800 : 400;
        }
      }
    }
    return delta;
  }

  // The more likely of one and two touches.
  int touches_seen(int touches) {
    RegionShapeClassifier classifier;
    create_classifier(classifier);
    EXPECT_TRUE(configure_classifier(classifier, settings));
    SegmentationModule segmentation;
    create_segmentation(segmentation, 9, 5);
    // The segmentation keeps a view of the image, which the classifier reads.
    const std::vector<int16_t> delta = delta_of(touches);
    run_segmentation(segmentation, delta, to_signal(60), to_signal(800));
    run_classifier(classifier, settings, segmentation);
    EXPECT_TRUE(classifier.verdict.recent);
    EXPECT_EQ(classifier.verdict.region_count, 1);
    const ClassValues& probabilities = classifier.verdict.probabilities[0];
    return probabilities[0] > probabilities[1] ? 1 : probabilities[1] > probabilities[0] ? 2 : 0;
  }

  void SetUp() override { settings.max_regions = 20; }
};

TEST_F(OneOrTwo, ByHandMadeTemplatesOfTheBoxSize) {
  settings.invert_enable = true;
  settings.grid_size = 2;
  // Only the height and width features carry weight, each in units of 1/64 node. One touch is 3 x
  // 3, or 192 by 192, and two are 3 x 6, or 192 by 384. The wrong template is thus 192 off in
  // width and scores 32 * (192^2 / 128) / 4096 = 2.25 lower.
  settings.one_touch.count = settings.two_touches.count = 1;
  settings.one_touch.features[0] = settings.one_touch.features[1] = 3 * 64;
  settings.two_touches.features[0] = 3 * 64;
  settings.two_touches.features[1] = 6 * 64;
  settings.one_touch.weights[0] = settings.one_touch.weights[1] = 32;
  settings.two_touches.weights[0] = settings.two_touches.weights[1] = 32;
  EXPECT_EQ(touches_seen(1), 1);
  EXPECT_EQ(touches_seen(2), 2);
}

TEST_F(OneOrTwo, ByAHandMadeNetworkThatLooksBesideTheFirstTouch) {
  NetworkConfig& network = settings.count_network;
  network.enable = true;
  network.input_count = network.hidden_count = 1;
  network.output_count = 2;
  // Beside a single touch, three columns wide, this input is 0, so the hidden value is tanh(-1),
  // about -0.76, and the outputs are 1.52 and -1.52. With two touches the node holds signal, the
  // scale of 10 brings the hidden value near 1, and the outputs turn to about -2 and 2.
  network.input_indices[0] = 5;  // the first row, the fifth column
  network.input_scales[0] = 10;
  network.hidden_biases[0] = -1;
  network.hidden_weights[0] = 1;
  network.output_weights = {-2, 2};
  EXPECT_EQ(touches_seen(1), 1);
  EXPECT_EQ(touches_seen(2), 2);
}

TEST_F(OneOrTwo, TheFeatureDumpStopsGrowingAtItsLimit) {
  describe(settings.count_network);
  settings.feature_dump = true;
  // Opening at the end makes the position the file's size. A file that does not exist gives -1, so
  // the check for 0 also shows that the dump was created.
  const auto dump_size = [] { return std::ifstream("1F_.dat", std::ios::ate).tellg(); };
  // A line takes 400 * 9 + 1 = 3601 bytes. With 4000 left it would fit, yet nothing is written:
  // the check asks for more room than one line needs.
  for (const int64_t before : {max_dump_bytes - 4000, int64_t{0}}) {
    RegionShapeClassifier classifier;
    create_classifier(classifier);
    ASSERT_TRUE(configure_classifier(classifier, settings));
    classifier.dump_bytes = before;
    SegmentationModule segmentation;
    create_segmentation(segmentation, 9, 5);
    const std::vector<int16_t> delta = delta_of(1);
    run_segmentation(segmentation, delta, to_signal(60), to_signal(800));
    run_classifier(classifier, settings, segmentation);
    // The file is still open in the classifier, and without a flush its last bytes could be
    // missing from the size on disk.
    std::fflush(classifier.feature_dump.get());
    // A text file: on Windows its line ends take a byte more than the count.
    EXPECT_GE(dump_size(), before == 0 ? 400 * 9 + 1 : 0);
    EXPECT_LE(dump_size(), before == 0 ? 400 * 9 + 2 : 0);
    EXPECT_EQ(classifier.dump_bytes, before == 0 ? 400 * 9 + 1 : before);
  }
}

TEST_F(Classifier, SizesAreJudgedOnlyForTheMethodInUse) {
  // by_networks names the method whose size the case spoils.
  const struct {
    bool by_networks;
    void (*spoil)(ClassifierConfig&);
  } cases[] = {
      {false, [](ClassifierConfig& c) { c.grid_size = 8; }},
      {false, [](ClassifierConfig& c) { c.grid_size = 1; }},
      {false, [](ClassifierConfig& c) { c.one_touch.count = 51; }},
      {false, [](ClassifierConfig& c) { c.four_touches.count = 31; }},
      {true, [](ClassifierConfig& c) { c.count_network.input_count = 401; }},
      {true, [](ClassifierConfig& c) { c.count_network.hidden_count = 101; }},
      {true, [](ClassifierConfig& c) { c.count_network.output_count = 0; }},
      {true, [](ClassifierConfig& c) { c.count_network.output_count = 5; }},
      {true, [](ClassifierConfig& c) { c.count_network.input_indices[0] = 0; }},
      {true, [](ClassifierConfig& c) { c.count_network.input_indices[0] = 401; }},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(&one - cases);
    // Each case starts from valid sizes again. use_templates fills in only the two-touch set, so
    // the counts that other cases spoil are cleared by hand.
    settings.one_touch.count = settings.four_touches.count = 0;
    use_templates();
    describe(settings.count_network);
    one.spoil(settings);
    for (const bool networks : {false, true}) {
      // With both methods on, or both off, neither is used, and even a spoiled size must not stop
      // the start.
      settings.count_network.enable = settings.invert_enable = networks;
      EXPECT_TRUE(start());  // off
      settings.invert_enable = !networks;
      // Exactly one method is on now: the network if networks is true, the templates if not. The
      // start fails only when that is the spoiled one.
      EXPECT_EQ(start(), networks != one.by_networks);
    }
  }
}

TEST_F(Classifier, TheDumpHoldsALineOfInputsForEachRegion) {
  describe(settings.count_network);
  settings.max_regions = 20;
  settings.feature_dump = true;
  // The first two nodes touch and share a region, and the third stands alone, so this frame gives
  // two lines of numbers.
  frame({{2, 2, 600}, {2, 3, 800}, {8, 8}});
  frame(block(1, 1, 11, 14));  // too large to classify
  // Destroying the processor closes the dump, so everything is on disk before it is read.
  processor.reset();

  std::ifstream dump("1F_.dat");
  std::vector<std::string> lines;
  for (std::string line; std::getline(dump, line);) lines.push_back(line);
  ASSERT_THAT(lines, ElementsAre(testing::StartsWith("0.600000 0.800000 0.000000 "),
                                 testing::StartsWith("1.000000 0.000000 "), "", ""));
  // Each number takes eight characters and a space. All 400 inputs are written, although this
  // network reads just one.
  EXPECT_EQ(lines[0].size(), 400u * 9);
}

}  // namespace
}  // namespace vexa::touch
