#pragma once

#include "TrainableModel.h"

#include <Eigen/Dense>

#include <cstdint>

namespace kestruneamp::factory
{
// One LSTM layer of hiddenSize cells on one input channel with a linear head: the network's
// "LSTM" architecture with num_layers 1 and input_size 1. Parameters in file order: the gate
// weights (4·H rows of 1 + H: input, forget, cell and output gate; the input's column first), the
// 4·H gate biases, the initial hidden and cell states (kept at 0), the head's H weights and its bias.
class LstmModel : public TrainableModel
{
public:
    LstmModel (int hiddenSize, std::uint64_t seed);

    int warmUp() const override { return burnIn; }
    std::vector<std::vector<double>> forward (const std::vector<std::vector<double>>& segments) override;
    std::vector<double> backward (const std::vector<std::vector<double>>& outputGradients) override;
    std::vector<bool> frozen() const override;
    std::string architecture() const override { return "LSTM"; }
    std::string configText() const override;

    // Samples at the start of each training segment that only settle the state.
    static constexpr int burnIn = 1024;

private:
    int h;
    // What forward keeps per time step, one column per segment.
    std::vector<Eigen::MatrixXd> gates, cells, hiddens, inputs;
    int segmentCount = 0;
    int length = 0;
};
} // namespace kestruneamp::factory
