#pragma once

#include "nam/ActivationConfig.h"
#include "nam/Buffer.h"
#include "nam/convnet/ConvNetBlock.h"

#include <Eigen/Dense>

#include <vector>

namespace nam::convnet
{
// The "ConvNet" architecture: one block per dilation (a kernel-2 dilated convolution, the
// optional folded batch normalisation, the activation), then a linear head. The blocks keep their
// own histories; the base's input history only hands each block of input on, so its receptive
// field is the largest dilation. The output at frame t depends on the input frames
// t − Σ dilations … t.
class ConvNet : public Buffer
{
public:
    // Throws std::runtime_error before allocating anything for a structure that contradicts
    // itself or exceeds the network limits: channels below 1, no dilations, a negative dilation,
    // group counts that do not divide the channels, a weight list shorter than the layout, and
    // "Didn't touch all the weights when initializing ConvNet" for a longer one; the base's
    // "Channel counts must be positive" and the activation's errors pass through.
    ConvNet (int in_channels, int out_channels, int channels, const std::vector<int>& dilations, bool batchnorm,
             const activations::ActivationConfig& activation, const std::vector<float>& weights,
             double expected_sample_rate, int groups);

    // audio thread: blocks of up to the size last set; allocates nothing.
    void process (float** input, float** output, int num_frames) override;
    int GetPrewarmSamples() override { return prewarm_samples; }
    // Also clears every block's history and output.
    void SetMaxBufferSize (int max_buffer_size) override;

private:
    std::vector<ConvNetBlock> blocks;
    Eigen::MatrixXf block_input; // the current block of input, in_channels rows
    Eigen::MatrixXf head_output;
    _Head head;
    int prewarm_samples = 0;
};
} // namespace nam::convnet
