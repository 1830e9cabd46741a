#pragma once

#include "nam/Kernels.h"

#include <Eigen/Dense>

#include <vector>

namespace nam::detail
{
// A sum of matrix products that share their output rows (the taps of a dilated convolution, and a
// 1x1 mix of a second signal), with the weights copied into the order the audio thread's product
// reads them: output rows in runs of eight (kernels::runRows), padded with zero rows, and for each run
// the matrices and their input rows one after the other. The product streams through the weights
// once per few frames and reads each input sample straight from its signal, without packing it
// first, so that a layer's whole inner convolution is one pass.
class PackedWeights
{
public:
    // Where the signal that one matrix multiplies starts: input row i of frame t is
    // data[t × stride + i].
    using Input = kernels::PackedInput;

    // matrices: each rows × its own input rows, all with the same rows (an empty list packs
    // nothing); bias: rows values, or empty for none.
    void pack (const std::vector<const Eigen::MatrixXf*>& matrices, const Eigen::VectorXf& bias);

    // out (rows × n, column stride outStride) = [addend +] (bias + Σ over matrices m of W_m × X_m),
    // with one Input per matrix and the addend, when given, rows × n like the output. Writes only
    // rows × n values. Allocates nothing. Runs the kernels of this process's path, or of the path
    // given (tests and benchmarks).
    void multiply (const Input* inputs, float* out, long outStride, int n, const Input* addend = nullptr,
                   const kernels::Table& with = kernels::tables.active()) const;

private:
    int rows = 0;
    std::vector<int> depths; // input rows of each matrix
    bool hasBias = false;
    std::vector<float> data;       // per pass: each matrix's input rows × the pass's runs × a register
    std::vector<float> paddedBias; // runs × a register
    std::vector<float> paired;     // the odd last run, two input rows at a time (PackedLayout)
};
} // namespace nam::detail
