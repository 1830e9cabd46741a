#pragma once

#include "nam/ActivationConfig.h"
#include "nam/Activations.h"
#include "nam/Conv1D.h"
#include "nam/WeightIterator.h"

#include <Eigen/Dense>

namespace nam::convnet
{
// A trained batch normalisation folded into one scale and one shift per channel.
class BatchNorm
{
public:
    BatchNorm() = default;
    // Reads dim running means, dim running variances, dim weights, dim biases and one epsilon:
    // scale = weight / √(variance + ε), shift = bias − scale × mean.
    BatchNorm (int dim, WeightIterator& weights);

    // In place, columns i_start … i_end − 1: every element of row r becomes x × scale[r] + shift[r].
    void process_ (Eigen::MatrixXf& x, long i_start, long i_end) const;

    Eigen::VectorXf scale;
    Eigen::VectorXf shift;
};

// One block of a ConvNet: a dilated convolution of kernel size 2, the optional batch
// normalisation, then the activation.
class ConvNetBlock
{
public:
    // The convolution's weights (its bias only without batch normalisation), then the batch
    // normalisation's. Throws as the convolution does for group counts, and for an activation
    // the library does not know.
    void set_weights_ (int in_channels, int out_channels, int dilation, bool batchnorm,
                       const activations::ActivationConfig& activation, int groups, WeightIterator& weights);

    // Clears the convolution's history and the output.
    void SetMaxBufferSize (int max_buffer_size);
    // audio thread: the block over the first num_frames columns of input into the first
    // num_frames columns of the output.
    void Process (const Conv1D::InputView& input, int num_frames);
    Eigen::Block<Eigen::MatrixXf, -1, -1, true> GetOutput (int num_frames) { return output.leftCols (num_frames); }
    long get_out_channels() const { return conv.get_out_channels(); }

private:
    Conv1D conv;
    BatchNorm batchnorm;
    bool batchnorm_on = false;
    activations::Activation::Ptr activation;
    Eigen::MatrixXf output;
};

// The linear head after the last block: a matrix and a bias, no activation.
class _Head
{
public:
    _Head() = default;
    // Reads the weight row by row (out_channels rows of in_channels values), then the bias.
    _Head (int in_channels, int out_channels, WeightIterator& weights);

    // audio thread: the first num_frames columns of output = weight × input + bias. Allocates
    // nothing when output has room for them.
    void process_ (const Conv1D::InputView& input, Eigen::MatrixXf& output, int num_frames) const;

    Eigen::MatrixXf weight;
    Eigen::VectorXf bias;
};
} // namespace nam::convnet
