#include "nam/PackedProduct.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

using wendmark::platform::kernelPathName;

TEST (PackedProduct, sumsTheProductsOfEveryMatrixWithItsOwnSignalForAnyShapeOnEveryKernelPath)
{
    struct Shape
    {
        int rows;
        std::vector<int> depths; // one matrix per entry
        bool bias, addend;
    };
    const Shape shapes[] = {
        { 16, { 16, 16, 16, 1 }, true, false },
        { 8, { 8, 8, 8 }, true, true },
        { 1, { 8 }, false, false },
        { 5, { 3, 2 }, true, true },
        { 13, { 7 }, true, false },
        { 24, { 4, 4 }, false, true },
        { 33, { 9 }, true, true },
        { 21, { 9, 8, 1 }, true, true }, // an odd last run of five rows over pairs of input rows
        { 8, { 17 }, false, false },
        { 6, {}, true, false },
        { 2, { 0 }, true, false },
    };

    for (const auto& s : shapes)
    {
        const std::string name = std::to_string (s.rows) + " rows, " + std::to_string (s.depths.size()) + " matrices";
        std::vector<Eigen::MatrixXf> matrices;
        std::vector<const Eigen::MatrixXf*> pointers;
        for (const int depth : s.depths)
            matrices.push_back (Eigen::MatrixXf::Random (s.rows, depth));
        for (const auto& m : matrices)
            pointers.push_back (&m);
        const Eigen::VectorXf bias = s.bias ? Eigen::VectorXf::Random (s.rows) : Eigen::VectorXf();
        nam::detail::PackedWeights packed;
        packed.pack (pointers, bias);

        // Each signal is the top rows of a taller matrix (a column stride of its own), and the
        // output sits inside a taller matrix whose other rows must stay untouched.
        constexpr int frames = 41;
        std::vector<Eigen::MatrixXf> signals;
        std::vector<nam::detail::PackedWeights::Input> inputs;
        for (const int depth : s.depths)
            signals.push_back (Eigen::MatrixXf::Random (depth + 3, frames));
        for (const auto& x : signals)
            inputs.push_back ({ x.data(), x.outerStride() });
        const Eigen::MatrixXf addend = Eigen::MatrixXf::Random (s.rows + 1, frames);
        const nam::detail::PackedWeights::Input added { addend.data(), addend.outerStride() };

        // 8 and 13 frames end in one or two frames past a full group, which the shorter groups
        // take over.
        for (const auto path : wendmark::platform::supportedKernelPaths())
            for (const int n : { 0, 1, 2, 3, 5, 6, 8, 13, frames })
            {
                const std::string context = name + ", " + kernelPathName (path) + ", " + std::to_string (n) + " frames";
                Eigen::MatrixXf out = Eigen::MatrixXf::Constant (s.rows + 2, frames, 7.0f);
                {
                    kestrune::testing::ScopedAllocationCounter counter;
                    packed.multiply (inputs.data(), out.data(), out.outerStride(), n, s.addend ? &added : nullptr,
                                     nam::kernels::tables.forPath (path));
                    EXPECT_EQ (counter.count(), 0) << context;
                }

                Eigen::MatrixXf expected = Eigen::MatrixXf::Zero (s.rows, n);
                for (size_t m = 0; m < matrices.size(); ++m)
                    expected += matrices[m] * signals[m].topRows (s.depths[m]).leftCols (n);
                if (s.bias)
                    expected.colwise() += bias;
                if (s.addend)
                    expected += addend.topRows (s.rows).leftCols (n);

                EXPECT_TRUE (out.topRows (s.rows).leftCols (n).isApprox (expected, 1e-5f) || n == 0) << context;
                EXPECT_TRUE ((out.bottomRows (2).array() == 7.0f).all()) << context;
                EXPECT_TRUE ((out.rightCols (frames - n).array() == 7.0f).all()) << context;
            }
    }
}
