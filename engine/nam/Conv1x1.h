#pragma once

#include "nam/PackedProduct.h"
#include "nam/WeightIterator.h"

#include <Eigen/Dense>

namespace nam
{
// A per-frame channel mixer: a convolution of kernel size 1, optionally grouped. When in_channels,
// out_channels and the group count are equal each channel only scales itself (the depthwise form).
class Conv1x1
{
public:
    // A read-only view of whole or partial rows of a float matrix with any column stride (the top
    // rows of a gated layer's sum, for instance), bound without a copy.
    using InputView = Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>;

    // Throws as Conv1D does for bad group counts and negative channel counts.
    Conv1x1 (int in_channels, int out_channels, bool bias, int groups);

    // Reads for each group, each output row of the group, each input column of the group; then the
    // bias. The depthwise form reads one gain per channel.
    void set_weights_ (WeightIterator& weights);

    // Sizes the output for blocks of up to max_buffer_size frames; its contents are not cleared.
    void SetMaxBufferSize (int max_buffer_size);

    // A new out_channels × num_frames matrix; allocates, so not for the audio thread.
    Eigen::MatrixXf process (const Eigen::MatrixXf& input, int num_frames) const;
    // audio thread: the same result into the first num_frames columns of the output.
    void process_ (const InputView& input, int num_frames);
    // audio thread: addend + the result, where addend has the output's rows: a residual sum in the
    // same pass.
    void process_ (const InputView& input, const InputView& addend, int num_frames);
    // audio thread: [addend +] the result into out (out_channels × num_frames floats, one column
    // after the other) instead of the output: straight into where the next stage reads it.
    void process_into (const InputView& input, const InputView* addend, float* out, int num_frames) const;
    Eigen::Block<Eigen::MatrixXf, -1, -1, true> GetOutput (int num_frames) { return output.leftCols (num_frames); }
    const Eigen::MatrixXf& GetOutputMatrix() const { return output; }
    // The weights of the general form (out_channels × in_channels).
    const Eigen::MatrixXf& get_weight() const { return weight; }

    long get_in_channels() const;
    long get_out_channels() const;
    bool is_depthwise_form() const { return is_depthwise; }

private:
    // The first num_frames columns of [addend +] the result into out (column stride outStride).
    void compute (const InputView& input, const InputView* addend, float* out, long outStride, int num_frames) const;

    Eigen::MatrixXf weight;
    Eigen::VectorXf depthwise_weight;
    bool is_depthwise = false;
    int channels = 0;
    Eigen::VectorXf bias;
    int num_groups = 1;
    Eigen::MatrixXf output;
    bool do_bias = false;
    // The general form's weights and bias as the audio thread's product reads them.
    detail::PackedWeights packed;
};
} // namespace nam
