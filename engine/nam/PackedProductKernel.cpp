#include "nam/FloatVector.h"

#include <algorithm>
#include <cstddef>

// The packed product of PackedProduct.h, compiled for each kernel path.
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
namespace
{
using simd::lanesOf;
using simd::load;
using simd::store;

// How a pass of one or two runs (8 or 16 rows) sits in registers: its rows in `registers` vectors
// of type Vec, over `columns` frames at a time, so that the accumulators (registers × columns) and
// the weights of one input row stay in the vector registers (sixteen, or thirty-two with AVX-512).
template <typename V, int registerCount, int columnCount>
struct Shape
{
    using Vec = V;
    static constexpr int registers = registerCount;
    static constexpr int columns = columnCount;
};

#if defined(__AVX512F__)
// Sixteen rows are one register; eight take the lower half's width (still thirty-two registers).
using PairShape = Shape<simd::Width<16>::Vec, 1, 12>;
using SingleShape = Shape<simd::Width<8>::Vec, 1, 16>;
#elif defined(__AVX__)
using PairShape = Shape<simd::Width<8>::Vec, 2, 6>;
using SingleShape = Shape<simd::Width<8>::Vec, 1, 12>;
#else
using PairShape = Shape<simd::Width<4>::Vec, 4, 3>;
using SingleShape = Shape<simd::Width<4>::Vec, 2, 6>;
#endif
static_assert (PairShape::registers * lanesOf<PairShape::Vec> == 2 * runRows);
static_assert (SingleShape::registers * lanesOf<SingleShape::Vec> == runRows);

struct Pass
{
    const float* weights; // each matrix's input rows × runs × runRows
    const float* bias;    // runs × runRows, or null
    int firstRow;
    int validRows; // rows of the pass that exist in the output (the last run may be partial)
};

struct Inputs
{
    const PackedInput* signals;
    const int* depths;
    int count;
    const PackedInput* addend; // or null
};

template <typename V, int registers, int columns, bool fullRuns>
inline void frames (const Pass& pass, const Inputs& in, long column, float* out, long outStride)
{
    constexpr int width = lanesOf<V>;
    V acc[registers][columns];
    for (int r = 0; r < registers; ++r)
    {
        const V start = pass.bias != nullptr ? load<V> (pass.bias + r * width) : V {};
        for (int c = 0; c < columns; ++c)
            acc[r][c] = start;
    }

    const float* w = pass.weights;
    for (int m = 0; m < in.count; ++m)
    {
        const long stride = in.signals[m].stride;
        const float* x = in.signals[m].data + column * stride;
        for (int i = 0; i < in.depths[m]; ++i, w += registers * width)
        {
            V weight[registers];
            for (int r = 0; r < registers; ++r)
                weight[r] = load<V> (w + r * width);
            for (int c = 0; c < columns; ++c)
            {
                const float value = x[c * stride + i];
                for (int r = 0; r < registers; ++r)
                    acc[r][c] += weight[r] * value;
            }
        }
    }

    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < registers; ++r)
        {
            const int rowOffset = pass.firstRow + r * width;
            // A partial last run may leave a register's rows (or all of them) outside the output.
            const int count = fullRuns ? width : std::min (width, pass.validRows - r * width);
            if (count <= 0)
                continue;
            if (in.addend != nullptr)
                acc[r][c] = load<V> (in.addend->data + (column + c) * in.addend->stride + rowOffset, count) + acc[r][c];
            store (out + (column + c) * outStride + rowOffset, acc[r][c], count);
        }
}

template <typename S, bool fullRuns>
void runFrames (const Pass& pass, const Inputs& in, int n, float* out, long outStride)
{
    using V = typename S::Vec;
    constexpr int registers = S::registers;
    long column = 0;
    for (; column + S::columns <= n; column += S::columns)
        frames<V, registers, S::columns, fullRuns> (pass, in, column, out, outStride);

    // The last frames, fewer than a full group: fours, then what is left.
    for (; column + 4 <= n; column += 4)
        frames<V, registers, 4, fullRuns> (pass, in, column, out, outStride);
    switch (n - column)
    {
        case 1: frames<V, registers, 1, fullRuns> (pass, in, column, out, outStride); break;
        case 2: frames<V, registers, 2, fullRuns> (pass, in, column, out, outStride); break;
        case 3: frames<V, registers, 3, fullRuns> (pass, in, column, out, outStride); break;
        default: break;
    }
}

template <typename S, int runs>
void runPass (const Pass& pass, const Inputs& in, int n, float* out, long outStride)
{
    if (pass.validRows == runs * runRows)
        runFrames<S, true> (pass, in, n, out, outStride);
    else
        runFrames<S, false> (pass, in, n, out, outStride);
}

int runsFor (int rows) { return (rows + runRows - 1) / runRows; }
} // namespace

void packedMultiply (const PackedLayout& layout, const PackedInput* inputs, float* out, long outStride, int n,
                     const PackedInput* addend)
{
    const int rows = layout.rows;
    if (rows == 0 || n <= 0)
        return;

    size_t totalDepth = 0;
    for (int m = 0; m < layout.count; ++m)
        totalDepth += static_cast<size_t> (layout.depths[m]);

    const Inputs in { inputs, layout.depths, layout.count, addend };
    const float* w = layout.weights;
    const int runCount = runsFor (rows);
    for (int run = 0; run < runCount;)
    {
        const int passRuns = runCount - run >= 2 ? 2 : 1;
        const int firstRow = run * runRows;
        const Pass pass { w, layout.bias != nullptr ? layout.bias + firstRow : nullptr, firstRow,
                          std::min (rows - firstRow, passRuns * runRows) };
        if (passRuns == 2)
            runPass<PairShape, 2> (pass, in, n, out, outStride);
        else
            runPass<SingleShape, 1> (pass, in, n, out, outStride);

        w += static_cast<size_t> (passRuns) * runRows * totalDepth;
        run += passRuns;
    }
}
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
