#pragma once

#include "TrainableModel.h"

#include <Eigen/Dense>

#include <cstdint>

namespace kestruneamp::factory
{
// A one-array WaveNet on one input channel: a 1x1 to `channels` rows, layers of a dilated
// convolution plus a 1x1 mix of the input, tanh, and a 1x1 back onto the residual; the head sums
// every layer's activated signal into a 1x1 with bias. The network's "WaveNet" architecture with
// ungated tanh layers, bottleneck = channels, head size 1 and head kernel 1.
//
// Parameters in file order: the input 1x1 (channels); per layer the convolution (for each output
// row, each input row, each tap, the oldest tap first), its biases, the input mix (channels), the
// layer 1x1 (rows by columns) and its biases; the head's weights and bias; the head scale (kept at 1).
class WaveNetModel : public TrainableModel
{
public:
    WaveNetModel (int channels, int kernelSize, std::vector<int> dilations, std::uint64_t seed);

    int warmUp() const override;
    std::vector<std::vector<double>> forward (const std::vector<std::vector<double>>& segments) override;
    std::vector<double> backward (const std::vector<std::vector<double>>& outputGradients) override;
    std::vector<bool> frozen() const override;
    std::string architecture() const override { return "WaveNet"; }
    std::string configText() const override;

private:
    struct Layer
    {
        std::vector<Eigen::MatrixXd> taps; // channels x channels each, the oldest first
        Eigen::VectorXd bias;
        Eigen::VectorXd mix;
        Eigen::MatrixXd out;
        Eigen::VectorXd outBias;
    };

    struct Pass
    {
        Eigen::RowVectorXd u;
        std::vector<Eigen::MatrixXd> x; // the residual entering each layer (and leaving the last)
        std::vector<Eigen::MatrixXd> a; // each layer's activated signal
        Eigen::MatrixXd headSum;
    };

    void unpack();

    int c;
    int k;
    std::vector<int> dilations;
    Eigen::VectorXd rechannel;
    std::vector<Layer> layers;
    Eigen::RowVectorXd head;
    double headBias = 0.0;
    std::vector<Pass> passes;
};
} // namespace kestruneamp::factory
