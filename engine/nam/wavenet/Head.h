#pragma once

#include "nam/Activations.h"
#include "nam/Conv1D.h"
#include "nam/wavenet/Params.h"

#include <Eigen/Dense>

#include <vector>

namespace nam::wavenet::detail
{
// The optional post-stack head after the last layer array: a short chain of convolutions, each
// preceded by the head's activation.
class Head
{
public:
    // Throws std::runtime_error for no kernel sizes, a kernel size below 1 or an activation the
    // registry does not give.
    explicit Head (const HeadParams& params);

    void SetMaxBufferSize (int max_buffer_size);
    // Each convolution in order.
    void set_weights_ (WeightIterator& weights);

    // audio thread: activates x in place (the caller's matrix changes) and runs the chain; the
    // result is the first num_frames columns of GetOutput.
    void process (Eigen::MatrixXf& x, int num_frames);
    const Eigen::MatrixXf& GetOutput() const { return convs.back().GetOutputMatrix(); }

    // 1 + Σ (kernel size − 1).
    long receptive_field() const;

private:
    std::vector<Conv1D> convs;
    std::vector<activations::Activation::Ptr> activations;
    int in_channels;
    int out_channels;
};
} // namespace nam::wavenet::detail
