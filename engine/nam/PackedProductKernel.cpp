#include "nam/FloatVector.h"

#include <algorithm>
#include <cstddef>

// The packed product of PackedProduct.h, compiled for each kernel path.
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
namespace
{
using simd::lanes;
using simd::load;
using simd::store;
using simd::Vec;

// A run of rows is one register on the AVX2 path and two on the baseline.
constexpr int perRun = runRows / lanes;
static_assert (perRun * lanes == runRows);

// A pass takes one or two runs at a time so that its accumulators (registers × columns) and its
// weights stay in the sixteen vector registers: with AVX two runs over six frames or one run over
// twelve; without, the registers double and the frames halve.
constexpr int pairColumns = 6 / perRun;
constexpr int singleColumns = 12 / perRun;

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

template <int runs, int columns, bool fullRuns>
inline void frames (const Pass& pass, const Inputs& in, long column, float* out, long outStride)
{
    constexpr int registers = runs * perRun;
    Vec acc[registers][columns];
    for (int r = 0; r < registers; ++r)
    {
        const Vec start = pass.bias != nullptr ? load (pass.bias + r * lanes) : Vec {};
        for (int c = 0; c < columns; ++c)
            acc[r][c] = start;
    }

    const float* w = pass.weights;
    for (int m = 0; m < in.count; ++m)
    {
        const long stride = in.signals[m].stride;
        const float* x = in.signals[m].data + column * stride;
        for (int i = 0; i < in.depths[m]; ++i, w += registers * lanes)
        {
            Vec weight[registers];
            for (int r = 0; r < registers; ++r)
                weight[r] = load (w + r * lanes);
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
            const int rowOffset = pass.firstRow + r * lanes;
            // A partial last run may leave a register's rows (or all of them) outside the output.
            const int count = fullRuns ? lanes : std::min (lanes, pass.validRows - r * lanes);
            if (count <= 0)
                continue;
            if (in.addend != nullptr)
                acc[r][c] = load (in.addend->data + (column + c) * in.addend->stride + rowOffset, count) + acc[r][c];
            float* target = out + (column + c) * outStride + rowOffset;
            store (target, acc[r][c], count);
        }
}

template <int runs, int columns, bool fullRuns>
void runFrames (const Pass& pass, const Inputs& in, int n, float* out, long outStride)
{
    long column = 0;
    for (; column + columns <= n; column += columns)
        frames<runs, columns, fullRuns> (pass, in, column, out, outStride);

    // The last frames, fewer than a full group: fours, then what is left.
    for (; column + 4 <= n; column += 4)
        frames<runs, 4, fullRuns> (pass, in, column, out, outStride);
    switch (n - column)
    {
        case 1: frames<runs, 1, fullRuns> (pass, in, column, out, outStride); break;
        case 2: frames<runs, 2, fullRuns> (pass, in, column, out, outStride); break;
        case 3: frames<runs, 3, fullRuns> (pass, in, column, out, outStride); break;
        default: break;
    }
}

template <int runs, int columns>
void runPass (const Pass& pass, const Inputs& in, int n, float* out, long outStride)
{
    if (pass.validRows == runs * runRows)
        runFrames<runs, columns, true> (pass, in, n, out, outStride);
    else
        runFrames<runs, columns, false> (pass, in, n, out, outStride);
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
            runPass<2, pairColumns> (pass, in, n, out, outStride);
        else
            runPass<1, singleColumns> (pass, in, n, out, outStride);

        w += static_cast<size_t> (passRuns) * runRows * totalDepth;
        run += passRuns;
    }
}
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
