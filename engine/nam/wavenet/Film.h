#pragma once

#include "nam/Conv1x1.h"
#include "nam/WeightIterator.h"

#include <Eigen/Dense>

namespace nam::wavenet::detail
{
// A writable view of a float matrix with any column stride: the top rows of a gated layer's sum,
// or whole columns of a matrix.
using StridedView = Eigen::Map<Eigen::MatrixXf, 0, Eigen::OuterStride<>>;
using ConstView = Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>;

// The first num_frames columns of a matrix or block as a writable view.
template <typename Matrix>
StridedView leftColumns (Matrix&& matrix, int num_frames)
{
    return StridedView (matrix.data(), matrix.rows(), num_frames, Eigen::OuterStride<> (matrix.outerStride()));
}

// One feature-wise modulation stage of a layer: a 1x1 convolution of the condition signal gives a
// per-frame scale for every row of the signal it modulates (and an offset, with shift).
class FiLM
{
public:
    // Throws as Conv1x1 does for group counts that do not divide the channel counts.
    FiLM (int condition_size, int input_dim, bool shift, int groups);

    void SetMaxBufferSize (int max_buffer_size);
    // The convolution's weights, then its bias.
    void set_weights_ (WeightIterator& weights);

    // audio thread: the first num_frames columns of the output = x ⊙ scale (+ offset). The
    // product is rounded before the offset is added.
    void process (const ConstView& x, const Eigen::MatrixXf& condition, int num_frames);
    // audio thread: process, then the result copied back into x.
    void process_in_place (StridedView x, const Eigen::MatrixXf& condition, int num_frames);

    const Eigen::MatrixXf& GetOutput() const { return output; }

private:
    Conv1x1 conv;
    Eigen::MatrixXf output;
    bool shift;
    int input_dim;
};
} // namespace nam::wavenet::detail
