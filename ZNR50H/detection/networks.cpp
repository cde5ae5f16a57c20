/*
 * Classifies a region's image with small networks of one hidden layer. network_input scales the
 * image and sets it in a fixed square; network_probabilities then asks the gate, and runs the
 * count network only if the gate lets the region through. Both networks share one path: pick and
 * standardise inputs, a hidden layer with a hyperbolic tangent, and an output layer with a soft
 * maximum. The count network's sizes are not checked when it runs, so networks_are_valid must have
 * accepted the configuration.
 */
#include "ZNR50H/detection/networks.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "common/portable_math.h"

namespace vexa::touch {
namespace {

constexpr int input_side = 20;
static_assert(input_side * input_side == max_network_inputs);

// No class is quite 0, so a logarithm of any of them stays finite; the smallest gives about -12.6.
constexpr ClassValues surely_one_touch{0.9999f, 0.0000934f, 0.0000033f, 0.0000033f};
constexpr ClassValues undecided{0.25f, 0.25f, 0.25f, 0.25f};

bool is_runnable(const NetworkConfig& network) {
  // The input count is checked before the indices are scanned, which keeps the scan inside its
  // array. Indices start at 1.
  return network.input_count <= max_network_inputs && network.hidden_count <= max_network_hidden &&
         network.output_count >= 1 && network.output_count <= max_network_outputs &&
         std::all_of(network.input_indices.begin(),
                     network.input_indices.begin() + network.input_count,
                     [](int index) { return index >= 1 && index <= max_network_inputs; });
}

void standardize_features(const NetworkConfig& network, const NetworkInput& input,
                          std::span<float> features) {
  for (size_t i = 0; i < features.size(); ++i) {
    const float value = input[network.input_indices[i] - 1];
    // With mean 0.2, scale 4 and offset -1, a value of 0.5 becomes 0.2.
    features[i] = (value - network.input_means[i]) * network.input_scales[i] + network.input_offset;
  }
}

void dense_layer(std::span<const float> inputs, std::span<const float> weights,
                 std::span<const float> biases, std::span<float> outputs) {
  for (size_t unit = 0; unit < outputs.size(); ++unit) {
    // Weights lie unit by unit: with 3 inputs, those of unit 2 start at 6.
    const auto row = weights.subspan(unit * inputs.size());
    float sum = 0;
    for (size_t i = 0; i < inputs.size(); ++i) sum += row[i] * inputs[i];
    outputs[unit] = biases[unit] + sum;
  }
}

float hyperbolic_tangent(float x) {
  // Equal to tanh: 0 gives 0, and 1 gives 2 / 1.135 - 1 = 0.76.
  return static_cast<float>(2 / (1 + portable::exp(-2.0 * x)) - 1);
}

// The soft maximum.
void classifier_output(std::span<float> outputs) {
  // Taking off the largest keeps the exponents at or below 0, so they cannot overflow, and makes
  // the sum at least 1. Outputs 2 and 1 become 0.73 and 0.27.
  const float largest = *std::max_element(outputs.begin(), outputs.end());
  float sum = 0;
  for (float& output : outputs) {
    output = static_cast<float>(portable::exp(output - largest));
    sum += output;
  }
  for (float& output : outputs) output /= sum;
}

// Outputs that the network does not have are 0.
ClassValues run_dense_classifier(const NetworkConfig& network, const NetworkInput& input) {
  std::array<float, max_network_inputs> feature_buffer;
  const auto features = std::span(feature_buffer).first(network.input_count);
  standardize_features(network, input, features);

  std::array<float, max_network_hidden> hidden_buffer;
  const auto hidden = std::span(hidden_buffer).first(network.hidden_count);
  dense_layer(features, network.hidden_weights, network.hidden_biases, hidden);
  for (float& unit : hidden) unit = hyperbolic_tangent(unit);

  ClassValues probabilities{};
  const auto outputs = std::span(probabilities).first(network.output_count);
  dense_layer(hidden, network.output_weights, network.output_biases, outputs);
  classifier_output(outputs);
  return probabilities;
}

// The gate has its say whenever the configuration describes one, whatever its own switch says.
bool passes_gate(const NetworkConfig& gate, const NetworkInput& input) {
  // A gate that cannot be run lets the region through to the count network.
  if (!is_runnable(gate)) return true;
  const ClassValues outputs = run_dense_classifier(gate, input);
  // A tie does not pass, and the region is then taken for one touch.
  return outputs[0] > outputs[1];
}

}  // namespace

NetworkInput network_input(const RegionImage& image) {
  // Summed in 64 bits, as squares of the signal soon outgrow 32.
  int64_t energy = 0;
  for (const int64_t value : std::span(image.values).first(image.height * image.width)) {
    energy += value * value;
  }
  // An image of zeros gets a norm of 1, which avoids a division by 0 and leaves the input all 0.
  const float norm = energy == 0 ? 1 : static_cast<float>(std::sqrt(static_cast<double>(energy)));

  NetworkInput input{};
  // Rows and columns past the square are cut off, though they still count in the norm.
  for (int row = 0; row < std::min(image.height, input_side); ++row) {
    for (int column = 0; column < std::min(image.width, input_side); ++column) {
      input[row * input_side + column] = static_cast<float>(image.at(row, column)) / norm;
    }
  }
  return input;
}

bool networks_are_valid(const ClassifierConfig& config) {
  // A network that is switched off may have any sizes; passes_gate checks the gate again for that
  // reason.
  const auto valid = [](const NetworkConfig& one) { return !one.enable || is_runnable(one); };
  return valid(config.count_network) && valid(config.gate_network);
}

ClassValues network_probabilities(const ClassifierConfig& config, const NetworkInput& input) {
  if (!passes_gate(config.gate_network, input)) return surely_one_touch;
  // With only the gate in use, a region that passes it gets equal values for all classes.
  return config.count_network.enable ? run_dense_classifier(config.count_network, input)
                                     : undecided;
}

}  // namespace vexa::touch
