#pragma once

#include "wavenet/NaiveWaveNet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

// The pieces the naive forward passes share: plain double-precision loops over whole signals,
// written from the model-file format and nothing of the library.
namespace nam::testing::naive
{
using nlohmann::json;

inline Signal zeros (size_t rows, size_t frames) { return Signal (rows, std::vector<double> (frames, 0.0)); }

// A model's weights read front to back.
struct Reader
{
    std::vector<double> values;
    size_t position = 0;

    double next()
    {
        if (position >= values.size())
            throw std::runtime_error ("naive model: too few weights");
        return values[position++];
    }
};

// A convolution over time, read as the model file stores it: for each group, each output row of
// the group, each input row of the group, each tap; then the bias.
struct Convolution
{
    int in = 0, out = 0, kernel = 1, dilation = 1, groups = 1;
    bool bias = false;
    std::vector<double> w; // [tap][out][in]
    std::vector<double> b;

    Convolution() = default;
    Convolution (int in_, int out_, int kernel_, int dilation_, int groups_, bool bias_, Reader& reader)
        : in (in_), out (out_), kernel (kernel_), dilation (dilation_), groups (groups_), bias (bias_),
          w (static_cast<size_t> (kernel_ * out_ * in_), 0.0), b (static_cast<size_t> (out_), 0.0)
    {
        const int outPerGroup = out / groups, inPerGroup = in / groups;
        for (int g = 0; g < groups; ++g)
            for (int o = 0; o < outPerGroup; ++o)
                for (int i = 0; i < inPerGroup; ++i)
                    for (int k = 0; k < kernel; ++k)
                        w[static_cast<size_t> ((k * out + g * outPerGroup + o) * in + g * inPerGroup + i)] = reader.next();
        if (bias)
            for (auto& value : b)
                value = reader.next();
    }

    Signal operator() (const Signal& x) const
    {
        const size_t frames = x.empty() ? 0 : x[0].size();
        Signal y = zeros (static_cast<size_t> (out), frames);
        for (int o = 0; o < out; ++o)
            for (size_t t = 0; t < frames; ++t)
            {
                double sum = b[static_cast<size_t> (o)];
                for (int k = 0; k < kernel; ++k)
                {
                    const long source = static_cast<long> (t) - static_cast<long> (kernel - 1 - k) * dilation;
                    if (source < 0)
                        continue;
                    for (int i = 0; i < in; ++i)
                        sum += w[static_cast<size_t> ((k * out + o) * in + i)] * x[static_cast<size_t> (i)][static_cast<size_t> (source)];
                }
                y[static_cast<size_t> (o)][t] = sum;
            }
        return y;
    }
};

// An element-wise nonlinearity by its model-file name and parameters.
struct Activation
{
    std::string type = "Tanh";
    std::vector<double> slopes { 0.01 };
    double minVal = -1.0, maxVal = 1.0, minSlope = 0.01, maxSlope = 0.01;

    static Activation parse (const json& j)
    {
        Activation a;
        if (j.is_string())
            a.type = j.get<std::string>();
        else
        {
            a.type = j.at ("type").get<std::string>();
            if (j.contains ("negative_slope"))
                a.slopes = { j.at ("negative_slope").get<double>() };
            else if (j.contains ("negative_slopes"))
                a.slopes = j.at ("negative_slopes").get<std::vector<double>>();
            a.minVal = j.value ("min_val", -1.0);
            a.maxVal = j.value ("max_val", 1.0);
            a.minSlope = j.value ("min_slope", 0.01);
            a.maxSlope = j.value ("max_slope", 0.01);
        }
        return a;
    }

    double operator() (double x, size_t channel) const
    {
        if (type == "Tanh")
            return std::tanh (x);
        if (type == "Hardtanh")
            return std::clamp (x, -1.0, 1.0);
        if (type == "Fasttanh")
        {
            const double a = std::fabs (x), x2 = x * x;
            return x * (2.4555075 + 2.4555075 * a + (0.89322984 + 0.82122666 * a) * x2)
                   / (2.4450665 + std::fabs (x + 0.8146427 * x * a) * (x2 + 2.4450665));
        }
        if (type == "ReLU")
            return x > 0.0 ? x : 0.0;
        if (type == "LeakyReLU" || type == "PReLU")
            return x > 0.0 ? x : x * slopes[channel % slopes.size()];
        if (type == "Sigmoid")
            return 1.0 / (1.0 + std::exp (-x));
        if (type == "SiLU")
            return x / (1.0 + std::exp (-x));
        if (type == "Hardswish")
            return std::clamp (x + 3.0, 0.0, 6.0) * x / 6.0;
        if (type == "LeakyHardtanh" || type == "LeakyHardTanh")
        {
            if (x < minVal)
                return (x - minVal) * minSlope + minVal;
            if (x > maxVal)
                return (x - maxVal) * maxSlope + maxVal;
            return x;
        }
        if (type == "Softsign")
            return x / (std::fabs (x) + 1.0);
        throw std::runtime_error ("naive model: unknown activation " + type);
    }

    Signal operator() (const Signal& x) const
    {
        Signal y = x;
        for (size_t r = 0; r < y.size(); ++r)
            for (auto& value : y[r])
                value = (*this) (value, r);
        return y;
    }
};

} // namespace nam::testing::naive
