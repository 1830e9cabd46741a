#pragma once

#include <Eigen/Dense>

#include <algorithm>

namespace nam::detail
{
// Matrix products for the audio thread. Eigen's general product packs its operands into
// workspace that lives on the stack only while it stays below Eigen's stack limit, and on the
// heap beyond it; a whole block of frames times a wide layer would go to the heap. Splitting the
// frames into chunks keeps both packed operands at most packLimit floats (32 KiB each), and a
// weight matrix too large for that takes the coefficient-wise product, which needs no workspace.
constexpr Eigen::Index packLimit = 8192;

// out = weight × input, or out += weight × input when accumulate is set. out and input have the
// same column count; weight has out's rows and input's rows as columns.
template <bool accumulate, typename Out, typename In>
void multiplyInto (Out&& out, const Eigen::MatrixXf& weight, const In& input)
{
    const Eigen::Index depth = weight.cols();
    const Eigen::Index columns = input.cols();

    if (weight.rows() * depth > packLimit)
    {
        if constexpr (accumulate)
            out.noalias() += weight.lazyProduct (input);
        else
            out.noalias() = weight.lazyProduct (input);
        return;
    }

    const Eigen::Index chunk = std::max<Eigen::Index> (8, packLimit / std::max<Eigen::Index> (depth, 1));
    for (Eigen::Index start = 0; start < columns; start += chunk)
    {
        const Eigen::Index n = std::min (chunk, columns - start);
        if constexpr (accumulate)
            out.middleCols (start, n).noalias() += weight * input.middleCols (start, n);
        else
            out.middleCols (start, n).noalias() = weight * input.middleCols (start, n);
    }
}
} // namespace nam::detail
