#include "nam/FloatVector.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

    // The addend's place read once: the stores below may alias anything, so a field read after
    // them would be read again for every column.
    const float* const addend = in.addend != nullptr ? in.addend->data + column * in.addend->stride + pass.firstRow : nullptr;
    const long addendStride = in.addend != nullptr ? in.addend->stride : 0;
    float* const target = out + column * outStride + pass.firstRow;
#pragma GCC unroll 16
    for (int c = 0; c < columns; ++c)
#pragma GCC unroll 4
        for (int r = 0; r < registers; ++r)
        {
            // A partial last run may leave a register's rows (or all of them) outside the output.
            const int count = fullRuns ? width : std::min (width, pass.validRows - r * width);
            if (count <= 0)
                continue;
            if (addend != nullptr)
                acc[r][c] = load<V> (addend + c * addendStride + r * width, count) + acc[r][c];
            store (target + c * outStride + r * width, acc[r][c], count);
        }
}

template <typename S, bool fullRuns>
void runFrames (const Pass& pass, const Inputs& in, int n, float* out, long outStride)
{
    using V = typename S::Vec;
    constexpr int registers = S::registers;
    // A last group of one or two frames holds too few sums to keep the multiply-adds busy (each
    // waits on the one before it): where groups of four frames fit, the last full group gives it
    // its frames and they run in fours.
    long groups = n / S::columns;
    if constexpr (S::columns < 8 && registers * 4 <= 8)
        if (groups > 0 && (n % S::columns) * registers < 8 && n % S::columns != 0)
            --groups;
    long column = 0;
    for (; column < groups * S::columns; column += S::columns)
        frames<V, registers, S::columns, fullRuns> (pass, in, column, out, outStride);

    // The last frames, fewer than a full group: eights (for wide groups), fours, then what is left.
    if constexpr (S::columns > 8)
        for (; column + 8 <= n; column += 8)
            frames<V, registers, 8, fullRuns> (pass, in, column, out, outStride);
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

#if defined(__AVX512F__)
// The odd last run of eight rows on the AVX-512 path: a register holds it for two input rows at
// once (each row a pair of lanes, one per input row, read from the paired weights), so that every
// multiply-add is sixteen wide like those of the runs in pairs; each row's two lanes are summed
// when the frames are done.
template <int columns, bool fullRuns>
inline void pairedFrames (const Pass& pass, const Inputs& in, long column, float* out, long outStride)
{
    __m512 acc[columns];
    for (int c = 0; c < columns; ++c)
        acc[c] = _mm512_setzero_ps();

    const float* w = pass.weights;
    for (int m = 0; m < in.count; ++m)
    {
        const long stride = in.signals[m].stride;
        const float* x = in.signals[m].data + column * stride;
        const int depth = in.depths[m];
        int i = 0;
        for (; i + 2 <= depth; i += 2, w += 2 * runRows)
        {
            const __m512 weight = _mm512_loadu_ps (w);
            for (int c = 0; c < columns; ++c)
            {
                double pair; // two neighbouring input rows, to every pair of lanes
                std::memcpy (&pair, x + c * stride + i, sizeof pair);
                acc[c] = _mm512_fmadd_ps (weight, _mm512_castpd_ps (_mm512_set1_pd (pair)), acc[c]);
            }
        }
        if (i < depth) // the last input row of an odd count, beside zero weights
        {
            const __m512 weight = _mm512_loadu_ps (w);
            w += 2 * runRows;
            for (int c = 0; c < columns; ++c)
                acc[c] = _mm512_fmadd_ps (weight, _mm512_set1_ps (x[c * stride + i]), acc[c]);
        }
    }

    // Two frames at a time: each row's two lanes summed, the first frame's rows in the lower half
    // of the register, the second's in the upper.
    using V = simd::Width<8>::Vec;
    using Wide = simd::Width<16>::Vec;
    const V bias = pass.bias != nullptr ? load<V> (pass.bias) : V {};
    const Wide biasTwice = __builtin_shufflevector (bias, bias, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const int count = fullRuns ? runRows : pass.validRows;
    const auto finish = [&] (long frame, V result) {
        if (in.addend != nullptr)
            result = load<V> (in.addend->data + frame * in.addend->stride + pass.firstRow, count) + result;
        store (out + frame * outStride + pass.firstRow, result, count);
    };
#pragma GCC unroll 16
    for (int c = 0; c + 1 < columns; c += 2)
    {
        const Wide first = (Wide) acc[c], second = (Wide) acc[c + 1];
        const Wide sums = __builtin_shufflevector (first, second, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30)
                          + __builtin_shufflevector (first, second, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31)
                          + biasTwice;
        finish (column + c, __builtin_shufflevector (sums, sums, 0, 1, 2, 3, 4, 5, 6, 7));
        finish (column + c + 1, __builtin_shufflevector (sums, sums, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    if constexpr (columns % 2 == 1)
    {
        const Wide last = (Wide) acc[columns - 1];
        finish (column + columns - 1, __builtin_shufflevector (last, last, 0, 2, 4, 6, 8, 10, 12, 14)
                                          + __builtin_shufflevector (last, last, 1, 3, 5, 7, 9, 11, 13, 15) + bias);
    }
}

template <bool fullRuns>
void runPairedFrames (const Pass& pass, const Inputs& in, int n, float* out, long outStride)
{
    constexpr int columns = 12;
    long column = 0;
    for (; column + columns <= n; column += columns)
        pairedFrames<columns, fullRuns> (pass, in, column, out, outStride);
    for (; column + 8 <= n; column += 8)
        pairedFrames<8, fullRuns> (pass, in, column, out, outStride);
    for (; column + 4 <= n; column += 4)
        pairedFrames<4, fullRuns> (pass, in, column, out, outStride);
    switch (n - column)
    {
        case 1: pairedFrames<1, fullRuns> (pass, in, column, out, outStride); break;
        case 2: pairedFrames<2, fullRuns> (pass, in, column, out, outStride); break;
        case 3: pairedFrames<3, fullRuns> (pass, in, column, out, outStride); break;
        default: break;
    }
}
#endif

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
#if defined(__AVX512F__)
        // Worth its final sums only over a few pairs of input rows.
        else if (layout.pairedLastRun != nullptr && totalDepth >= 16)
        {
            const Pass paired { layout.pairedLastRun, pass.bias, firstRow, pass.validRows };
            if (paired.validRows == runRows)
                runPairedFrames<true> (paired, in, n, out, outStride);
            else
                runPairedFrames<false> (paired, in, n, out, outStride);
        }
#endif
        else
            runPass<SingleShape, 1> (pass, in, n, out, outStride);

        w += static_cast<size_t> (passRuns) * runRows * totalDepth;
        run += passRuns;
    }
}
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
