#pragma once

#include <Eigen/Dense>

#include <cstddef>
#include <cstdint>
#include <vector>

// A plain, slow convolution straight from the model-file weight order, to check the fast ones.
namespace nam::testing
{
struct ConvolutionReference
{
    // Reads flat weights in file order: for each group, output row of the group, input column of
    // the group, tap; then the bias. Entries outside the groups stay zero.
    ConvolutionReference (int in_, int out_, int kernel_, int dilation_, int groups, bool bias, const std::vector<float>& flat)
        : in (in_), out (out_), kernel (kernel_), dilation (dilation_),
          taps (static_cast<size_t> (kernel_ * out_ * in_), 0.0f), biases (static_cast<size_t> (out_), 0.0f)
    {
        size_t p = 0;
        const int outPerGroup = out / groups;
        const int inPerGroup = in / groups;
        for (int g = 0; g < groups; ++g)
            for (int j = 0; j < outPerGroup; ++j)
                for (int i = 0; i < inPerGroup; ++i)
                    for (int k = 0; k < kernel; ++k)
                        tap (k, g * outPerGroup + j, g * inPerGroup + i) = flat.at (p++);
        if (bias)
            for (auto& b : biases)
                b = flat.at (p++);
        consumed = p;
    }

    static long weightCount (int in, int out, int kernel, int groups, bool bias)
    {
        return static_cast<long> (kernel) * out * in / groups + (bias ? out : 0);
    }

    float& tap (int k, int o, int i) { return taps[static_cast<size_t> ((k * out + o) * in + i)]; }
    float tap (int k, int o, int i) const { return taps[static_cast<size_t> ((k * out + o) * in + i)]; }

    // Output channel o at frame t of the whole signal x (in rows, one column per frame; zeros
    // before frame 0).
    float at (const Eigen::MatrixXf& x, long t, int o) const
    {
        double sum = biases[static_cast<size_t> (o)];
        for (int k = 0; k < kernel; ++k)
        {
            const long source = t - static_cast<long> (kernel - 1 - k) * dilation;
            if (source < 0)
                continue;
            for (int i = 0; i < in; ++i)
                sum += static_cast<double> (tap (k, o, i)) * x (i, source);
        }
        return static_cast<float> (sum);
    }

    int in, out, kernel, dilation;
    std::vector<float> taps;
    std::vector<float> biases;
    size_t consumed = 0;
};

// Deterministic values in [-1, 1).
inline std::vector<float> randomValues (size_t count, std::uint32_t seed)
{
    std::vector<float> values (count);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (auto& v : values)
    {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
    return values;
}

inline Eigen::MatrixXf randomSignal (int channels, long frames, std::uint32_t seed)
{
    const auto values = randomValues (static_cast<size_t> (channels * frames), seed);
    return Eigen::Map<const Eigen::MatrixXf> (values.data(), channels, frames);
}
} // namespace nam::testing
