#include "nam/Activations.h"

#include "nam/VectorTanh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nam::activations
{
float sigmoid (float x) { return 1.0f / (1.0f + std::exp (-x)); }

float swish (float x) { return x * sigmoid (x); }

float fast_tanh (float x)
{
    const float a = std::fabs (x);
    const float x2 = x * x;
    return x * (2.4555075f + 2.4555075f * a + (0.89322984f + 0.82122666f * a) * x2)
           / (2.4450665f + std::fabs (x + 0.8146427f * x * a) * (x2 + 2.4450665f));
}

// ---------------------------------------------------------------------------------------------
// The matrix forms

void Activation::apply (Eigen::MatrixXf& matrix) { apply (matrix.data(), matrix.rows() * matrix.cols()); }

void Activation::apply (Eigen::Block<Eigen::MatrixXf> block)
{
    if (block.cols() <= 1 || block.outerStride() == block.rows())
        apply (block.data(), block.rows() * block.cols());
    else
        for (Eigen::Index c = 0; c < block.cols(); ++c)
            apply (block.col (c).data(), block.rows());
}

void Activation::apply (Eigen::Block<Eigen::MatrixXf, -1, -1, true> block)
{
    apply (block.data(), block.rows() * block.cols());
}

// ---------------------------------------------------------------------------------------------
// The element-wise kernels, all in single precision

void ActivationTanh::apply (float* data, long size) { tanh_in_place (data, size); }

void ActivationHardTanh::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = std::clamp (data[i], -1.0f, 1.0f);
}

void ActivationFastTanh::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = fast_tanh (data[i]);
}

void ActivationReLU::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = data[i] > 0.0f ? data[i] : 0.0f;
}

void ActivationLeakyReLU::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = data[i] > 0.0f ? data[i] : data[i] * negative_slope;
}

ActivationPReLU::ActivationPReLU (std::vector<float> slopes) : negative_slopes (std::move (slopes))
{
    if (negative_slopes.empty())
        throw std::runtime_error ("PReLU needs at least one negative slope");
}

void ActivationPReLU::apply (Eigen::MatrixXf& matrix) { apply_per_column (matrix.data(), matrix.rows(), matrix.cols()); }

void ActivationPReLU::apply_per_column (float* data, long rows, long cols)
{
    const size_t n = negative_slopes.size();
    for (long c = 0; c < cols; ++c, data += rows)
        for (long r = 0; r < rows; ++r)
            if (! (data[r] > 0.0f))
                data[r] *= negative_slopes[static_cast<size_t> (r) % n];
}

void ActivationPReLU::apply (float* data, long size)
{
    const size_t n = negative_slopes.size();
    for (long i = 0; i < size; ++i)
        if (! (data[i] > 0.0f))
            data[i] *= negative_slopes[static_cast<size_t> (i) % n];
}

void ActivationSigmoid::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = 1.0f / (std::exp (-data[i]) + 1.0f);
}

void ActivationSwish::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = (1.0f / (std::exp (-data[i]) + 1.0f)) * data[i];
}

void ActivationHardSwish::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
    {
        const float c = std::clamp (data[i] + 3.0f, 0.0f, 6.0f);
        data[i] = c * data[i] * 0.16666667f;
    }
}

void ActivationLeakyHardTanh::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
    {
        const float x = data[i];
        if (x < min_val)
            data[i] = (x - min_val) * min_slope + min_val;
        else if (x > max_val)
            data[i] = (x - max_val) * max_slope + max_val;
    }
}

void ActivationSoftsign::apply (float* data, long size)
{
    for (long i = 0; i < size; ++i)
        data[i] = data[i] / (std::fabs (data[i]) + 1.0f);
}

FastLUTActivation::FastLUTActivation (float min_x_, float max_x_, std::size_t size_, const std::function<float (float)>& f)
    : min_x (min_x_), max_x (max_x_), size (size_)
{
    if (size < 2)
        throw std::runtime_error ("A lookup table needs at least 2 entries");
    if (! std::isfinite (min_x) || ! std::isfinite (max_x) || ! (max_x > min_x))
        throw std::runtime_error ("A lookup table needs a finite range with max_x above min_x");

    step = (max_x - min_x) / static_cast<float> (size - 1);
    inv_step = 1.0f / step;
    table.resize (size);
    for (size_t i = 0; i < size; ++i)
        table[i] = f (static_cast<float> (i) * step + min_x);
}

float FastLUTActivation::lookup (float x) const
{
    // NaN fails both comparisons and lands on min_x, so the index below is always defined.
    const float c = x > min_x ? (x < max_x ? x : max_x) : min_x;
    const float d = (c - min_x) * inv_step;
    const auto i = static_cast<size_t> (d);
    if (i < size - 1)
        return table[i] + (table[i + 1] - table[i]) * (d - static_cast<float> (i));
    return table[size - 1];
}

void FastLUTActivation::apply (float* data, long n)
{
    for (long i = 0; i < n; ++i)
        data[i] = lookup (data[i]);
}

// ---------------------------------------------------------------------------------------------
// The registry and its switches

namespace
{
ActivationTanh tanhInstance;
ActivationHardTanh hardTanhInstance;
ActivationFastTanh fastTanhInstance;
ActivationReLU reluInstance;
ActivationLeakyReLU leakyReluInstance (0.01f);
ActivationPReLU preluInstance (std::vector<float> { 0.01f });
ActivationSigmoid sigmoidInstance;
ActivationSwish swishInstance;
ActivationHardSwish hardSwishInstance;
ActivationLeakyHardTanh leakyHardTanhInstance (-1.0f, 1.0f, 0.01f, 0.01f);
ActivationSoftsign softsignInstance;

// The static instances live to process end; the registry's pointers never free them.
Activation::Ptr make_singleton_ptr (Activation& activation)
{
    return Activation::Ptr (&activation, [] (Activation*) {});
}

// The entries a switch replaced; tanh_bak is shared by the fast-tanh and the LUT switch.
Activation::Ptr tanh_bak, sigmoid_bak, silu_bak;

Activation::Ptr& entry (const char* name) { return Activation::_activations()[name]; }

const char* registryName (ActivationType type)
{
    switch (type)
    {
        case ActivationType::Tanh: return "Tanh";
        case ActivationType::Hardtanh: return "Hardtanh";
        case ActivationType::Fasttanh: return "Fasttanh";
        case ActivationType::ReLU: return "ReLU";
        case ActivationType::Sigmoid: return "Sigmoid";
        case ActivationType::SiLU: return "SiLU";
        case ActivationType::Hardswish: return "Hardswish";
        case ActivationType::Softsign: return "Softsign";
        default: return nullptr;
    }
}
} // namespace

bool Activation::using_fast_tanh = false;

std::unordered_map<std::string, Activation::Ptr>& Activation::_activations()
{
    // Built on first use, so an architecture's static initialiser may already ask for one.
    static std::unordered_map<std::string, Ptr> registry {
        { "Tanh", make_singleton_ptr (tanhInstance) },
        { "Hardtanh", make_singleton_ptr (hardTanhInstance) },
        { "Fasttanh", make_singleton_ptr (fastTanhInstance) },
        { "ReLU", make_singleton_ptr (reluInstance) },
        { "LeakyReLU", make_singleton_ptr (leakyReluInstance) },
        { "Sigmoid", make_singleton_ptr (sigmoidInstance) },
        { "SiLU", make_singleton_ptr (swishInstance) },
        { "Hardswish", make_singleton_ptr (hardSwishInstance) },
        { "LeakyHardtanh", make_singleton_ptr (leakyHardTanhInstance) },
        { "PReLU", make_singleton_ptr (preluInstance) },
        { "Softsign", make_singleton_ptr (softsignInstance) },
    };
    return registry;
}

Activation::Ptr Activation::get_activation (const std::string& name)
{
    // Only reads the map, so loader threads may ask at the same time.
    const auto& registry = _activations();
    const auto found = registry.find (name);
    return found == registry.end() ? Ptr() : found->second;
}

Activation::Ptr Activation::get_activation (const ActivationConfig& config)
{
    if (const char* name = registryName (config.type))
        return get_activation (std::string (name));

    switch (config.type)
    {
        case ActivationType::LeakyReLU:
            if (config.negative_slope)
                return std::make_shared<ActivationLeakyReLU> (*config.negative_slope);
            return get_activation (std::string ("LeakyReLU"));
        case ActivationType::PReLU:
            if (config.negative_slopes)
                return std::make_shared<ActivationPReLU> (*config.negative_slopes);
            return std::make_shared<ActivationPReLU> (std::vector<float> { config.negative_slope.value_or (0.01f) });
        case ActivationType::LeakyHardtanh:
            return std::make_shared<ActivationLeakyHardTanh> (config.min_val.value_or (-1.0f), config.max_val.value_or (1.0f),
                                                              config.min_slope.value_or (0.01f),
                                                              config.max_slope.value_or (0.01f));
        default:
            return {};
    }
}

void Activation::enable_fast_tanh()
{
    using_fast_tanh = true;
    if (entry ("Tanh") == entry ("Fasttanh"))
        return;
    tanh_bak = entry ("Tanh");
    entry ("Tanh") = entry ("Fasttanh");
}

void Activation::disable_fast_tanh()
{
    using_fast_tanh = false;
    if (entry ("Tanh") != entry ("Fasttanh") || ! tanh_bak)
        return;
    entry ("Tanh") = tanh_bak;
}

void Activation::enable_lut (std::string name, float min_x, float max_x, std::size_t size)
{
    std::function<float (float)> f;
    Ptr* backup = nullptr;
    if (name == "Tanh")
    {
        f = [] (float x) { return std::tanh (x); };
        backup = &tanh_bak;
    }
    else if (name == "Sigmoid")
    {
        f = sigmoid;
        backup = &sigmoid_bak;
    }
    else if (name == "SiLU")
    {
        f = swish;
        backup = &silu_bak;
    }
    else
        throw std::runtime_error ("Tried to enable LUT for a function other than Tanh, Sigmoid, or SiLU");

    // Build first, so that a refused table leaves the registry as it was.
    auto table = std::make_shared<FastLUTActivation> (min_x, max_x, size, f);
    *backup = entry (name.c_str());
    entry (name.c_str()) = std::move (table);
}

void Activation::disable_lut (std::string name)
{
    Ptr* backup = nullptr;
    if (name == "Tanh")
        backup = &tanh_bak;
    else if (name == "Sigmoid")
        backup = &sigmoid_bak;
    else if (name == "SiLU")
        backup = &silu_bak;
    else
        throw std::runtime_error ("Tried to disable LUT for a function other than Tanh, Sigmoid, or SiLU");

    // Without a backup (no LUT was ever enabled) the entry stays usable as it is.
    if (*backup)
        entry (name.c_str()) = *backup;
}
} // namespace nam::activations
