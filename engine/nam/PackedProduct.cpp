#include "nam/PackedProduct.h"

namespace nam::detail
{
namespace
{
constexpr int lanes = kernels::runRows;

int runsFor (int rows) { return (rows + lanes - 1) / lanes; }
} // namespace

void PackedWeights::pack (const std::vector<const Eigen::MatrixXf*>& matrices, const Eigen::VectorXf& bias)
{
    rows = matrices.empty() ? static_cast<int> (bias.size()) : static_cast<int> (matrices[0]->rows());
    depths.clear();
    size_t totalDepth = 0;
    for (const auto* m : matrices)
    {
        depths.push_back (static_cast<int> (m->cols()));
        totalDepth += static_cast<size_t> (m->cols());
    }

    const int runCount = runsFor (rows);
    data.assign (static_cast<size_t> (runCount) * lanes * totalDepth, 0.0f);

    // Pass by pass (two runs, then one for an odd run count), matrix by matrix, input row by row.
    float* w = data.data();
    for (int run = 0; run < runCount;)
    {
        const int passRuns = runCount - run >= 2 ? 2 : 1;
        for (const auto* m : matrices)
            for (Eigen::Index i = 0; i < m->cols(); ++i)
                for (int r = 0; r < passRuns * lanes; ++r, ++w)
                {
                    const int row = run * lanes + r;
                    if (row < rows)
                        *w = (*m) (row, i);
                }
        run += passRuns;
    }

    // The odd last run once more, its weights interleaved for two input rows at a time.
    paired.clear();
    if (runCount % 2 == 1)
    {
        const int first = (runCount - 1) * lanes;
        for (const auto* m : matrices)
            for (Eigen::Index i = 0; i < m->cols(); i += 2)
                for (int r = 0; r < lanes; ++r)
                {
                    const int row = first + r;
                    paired.push_back (row < rows ? (*m) (row, i) : 0.0f);
                    paired.push_back (row < rows && i + 1 < m->cols() ? (*m) (row, i + 1) : 0.0f);
                }
    }

    hasBias = bias.size() > 0;
    paddedBias.assign (static_cast<size_t> (runCount) * lanes, 0.0f);
    for (Eigen::Index r = 0; r < bias.size() && r < rows; ++r)
        paddedBias[static_cast<size_t> (r)] = bias (r);
}

void PackedWeights::multiply (const Input* inputs, float* out, long outStride, int n, const Input* addend,
                              const kernels::Table& with) const
{
    const kernels::PackedLayout layout { rows,
                                         depths.data(),
                                         static_cast<int> (depths.size()),
                                         data.data(),
                                         hasBias ? paddedBias.data() : nullptr,
                                         paired.empty() ? nullptr : paired.data() };
    with.packedMultiply (layout, inputs, out, outStride, n, addend);
}
} // namespace nam::detail
