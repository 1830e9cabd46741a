#pragma once

#include "platform/KernelTables.h"

// The namespace a kernel source compiles its code into: the build names the path of each compile.
#ifndef KESTRUNE_KERNEL_VARIANT
#define KESTRUNE_KERNEL_VARIANT baseline
#endif

// The network's hot kernels, compiled once for the x86-64 baseline, once more for AVX2 with FMA and
// once more for AVX-512 (the kernel sources are built inside the namespace of their path, so that no
// code of one path can stand in for another's); a table of each path's entry points, and the one
// this process runs. Plain pointers and sizes only: no matrix type crosses into a kernel.
namespace nam::kernels
{
// The packed product's weights are stored in runs of this many output rows, whichever path reads
// them.
constexpr int runRows = 8;

// Where the signal that one matrix multiplies starts: input row i of frame t is data[t × stride + i].
struct PackedInput
{
    const float* data;
    long stride;
};

// Weights in the order PackedWeights::pack writes them: per pass of two runs (one for an odd last
// run), each matrix's input rows × the pass's runs × runRows; bias is runs × runRows or null.
// pairedLastRun holds the odd last run's weights once more, two input rows at a time: for each
// matrix, each pair of input rows (the last alone, beside zeros, for an odd count), each of the
// run's rows, its weight for the pair's first input row and then its weight for the second; null
// when the rows make no odd run. (A path whose registers hold two runs reads that run from it.)
struct PackedLayout
{
    int rows;
    const int* depths; // input rows of each matrix
    int count;         // matrices
    const float* weights;
    const float* bias;
    const float* pairedLastRun;
};

struct Table
{
    // out (rows × n, column stride outStride) = [addend +] (bias + Σ W_m × X_m); see PackedWeights.
    void (*packedMultiply) (const PackedLayout& layout, const PackedInput* inputs, float* out, long outStride, int n,
                            const PackedInput* addend);
    // tanh in place, within 2 ulp of double-precision tanh; see VectorTanh.h.
    void (*tanhInPlace) (float* data, long size);
    // The same, and sum[i] += the result (the two runs apart): a layer's activation and its share
    // of the head sum in one pass.
    void (*tanhInPlaceAdding) (float* data, float* sum, long size);
    // target[i] += source[i] for i < size (the two runs apart).
    void (*addInPlace) (float* target, const float* source, long size);
};

// Each path's table (KernelTable.cpp, compiled once per path) and the choice between them.
extern const wendmark::platform::KernelTables<Table> tables;
} // namespace nam::kernels

// The entry points every path's kernel sources define (KernelTable.cpp lists them in its table).
namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
{
void packedMultiply (const PackedLayout& layout, const PackedInput* inputs, float* out, long outStride, int n,
                     const PackedInput* addend);
void tanhInPlace (float* data, long size);
void tanhInPlaceAdding (float* data, float* sum, long size);
void addInPlace (float* target, const float* source, long size);
} // namespace nam::kernels::KESTRUNE_KERNEL_VARIANT
