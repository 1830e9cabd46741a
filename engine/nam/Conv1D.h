#pragma once

#include "nam/PackedProduct.h"
#include "nam/RingBuffer.h"
#include "nam/WeightIterator.h"

#include <Eigen/Dense>

#include <vector>

namespace nam
{
// A dilated, optionally grouped convolution along time that keeps its own input history. Output
// frame t = bias + Σ over taps k of W_k × x(t − (kernel_size − 1 − k) × dilation): the last tap
// multiplies the current frame, the first the oldest. When in_channels, out_channels and the group
// count are equal, each channel only scales itself (the depthwise form) and keeps one gain per
// channel per tap instead of a matrix.
class Conv1D
{
public:
    // A read-only view of a float matrix with any column stride, bound without a copy.
    using InputView = Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>;

    Conv1D() = default;
    Conv1D (int in_channels, int out_channels, int kernel_size, bool do_bias, int dilation, int groups);

    // Throws std::runtime_error for a group count below 1, a negative size or dilation, and
    // channel counts that the group count does not divide.
    void set_size_ (int in_channels, int out_channels, int kernel_size, bool do_bias, int dilation, int groups);
    // Reads for each group, each output row of the group, each input column of the group, each
    // tap; then the bias. The depthwise form reads for each channel, each tap.
    void set_weights_ (WeightIterator& weights);
    void set_size_and_weights_ (int in_channels, int out_channels, int kernel_size, int dilation, bool do_bias,
                                int groups, WeightIterator& weights);

    // Prepares for blocks of up to max_buffer_size frames; clears the history and the output.
    void SetMaxBufferSize (int max_buffer_size);

    // audio thread: convolves the first num_frames columns of input (in_channels rows) into the
    // first num_frames columns of the output and moves the history on. Allocates nothing.
    void Process (const InputView& input, int num_frames);
    // audio thread: where the history takes the next block (in_channels × num_frames floats, one
    // column after the other), or null without taps. A producer that writes the block there
    // passes that place as the input of Process, which then copies nothing.
    float* PrepareInput (int num_frames);

    // A 1x1 mix of a second signal (out_channels × its rows) whose result the convolution adds in
    // the same pass: a WaveNet layer's condition mix. General form only; call after set_weights_.
    void set_side_weights_ (const Eigen::MatrixXf& side_weight);
    // audio thread: Process, plus the side weights × the first num_frames columns of side.
    void Process (const InputView& input, const InputView& side, int num_frames);
    Eigen::Block<Eigen::MatrixXf, -1, -1, true> GetOutput (int num_frames) { return output.leftCols (num_frames); }

    // The same convolution over a history the caller holds: input column i_start is the current
    // frame of output column j_start, and (kernel_size − 1) × dilation columns precede it.
    void process_ (const Eigen::MatrixXf& input, Eigen::MatrixXf& output, long i_start, long ncols, long j_start) const;

    long get_kernel_size() const;
    long get_in_channels() const;
    long get_out_channels() const;
    bool has_bias() const { return bias.size() > 0; }
    bool is_depthwise_form() const { return is_depthwise; }
    long get_num_weights() const;
    // The whole output matrix (out_channels × max_buffer_size), for a caller that hands it on.
    const Eigen::MatrixXf& GetOutputMatrix() const { return output; }
    Eigen::MatrixXf& GetOutputMatrix() { return output; }

private:
    void pack_weights_();
    // Writes the block into the history and runs the packed product over every tap's window (and
    // the side signal when given). False when the general form's product cannot take it.
    bool process_packed_ (const InputView& input, const InputView* side, int num_frames);
    // Puts the block into the history unless it is there already.
    void write_input_ (const InputView& input, int num_frames);

    std::vector<Eigen::MatrixXf> weight;
    std::vector<Eigen::VectorXf> depthwise_weight;
    bool is_depthwise = false;
    int channels = 0;
    Eigen::VectorXf bias;
    int dilation = 1;
    int num_groups = 1;
    RingBuffer input_buffer;
    Eigen::MatrixXf output;
    int max_buffer_size = 0;
    // The output width also when there are no taps (the output is then the bias alone).
    int out_count = 0;
    // The general form's taps and bias as the audio thread's product reads them, alone and with
    // the side weights after them.
    detail::PackedWeights packed;
    Eigen::MatrixXf side_weight;
    bool has_side = false;
    detail::PackedWeights packed_with_side;
};

namespace detail
{
// Refuses a group count below 1 (before anything divides by it), negative channel counts, and
// channel counts the group count does not divide. Shared by both convolutions.
void check_groups (int in_channels, int out_channels, int groups);
} // namespace detail
} // namespace nam
