#pragma once

#include "nam/ActivationConfig.h"

#include <Eigen/Dense>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nam::activations
{
float sigmoid (float x);
float swish (float x);
// A rational approximation of tanh: one division and no transcendental call.
float fast_tanh (float x);

// An element-wise nonlinearity applied in place. Layers obtain theirs once, when they are built,
// from the process-wide registry and keep the shared pointer; the kernels are pure functions of
// their input and the activation's parameters and run on the audio thread.
class Activation
{
public:
    using Ptr = std::shared_ptr<Activation>;

    virtual ~Activation() = default;

    // The matrix forms hand rows × cols consecutive floats to the element-wise kernel, so a block
    // must cover whole columns of a column-major matrix (a block that does not is applied column by
    // column).
    virtual void apply (Eigen::MatrixXf& matrix);
    virtual void apply (Eigen::Block<Eigen::MatrixXf> block);
    virtual void apply (Eigen::Block<Eigen::MatrixXf, -1, -1, true> block);
    virtual void apply (float* data, long size) = 0;

    // A block of cols columns of rows consecutive floats, with the result of applying the matrix
    // form to each column on its own (where a channel is the row within its column). Equal to the
    // element-wise kernel for every activation whose result does not depend on the channel.
    virtual void apply_per_column (float* data, long rows, long cols) { apply (data, rows * cols); }

    // The shared registry entry for the plain types; a new object for LeakyReLU with a slope,
    // PReLU and LeakyHardtanh.
    static Ptr get_activation (const ActivationConfig& config);
    // The registry entry of that name, or an empty pointer.
    static Ptr get_activation (const std::string& name);

    // The switches exchange registry entries and so affect networks built afterwards; call them
    // from one thread before networks are built. The LSTM reads using_fast_tanh on every sample.
    static void enable_fast_tanh();
    static void disable_fast_tanh();
    // name is "Tanh", "Sigmoid" or "SiLU"; anything else throws std::runtime_error.
    static void enable_lut (std::string name, float min_x, float max_x, std::size_t size);
    static void disable_lut (std::string name);

    static bool using_fast_tanh;

    // The registry: activation name to shared instance.
    static std::unordered_map<std::string, Ptr>& _activations();
};

// The C library's single-precision tanh, or a vectorised tanh within 2 ulp of it in double
// precision for every finite float.
class ActivationTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationHardTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationFastTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationReLU : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationLeakyReLU : public Activation
{
public:
    explicit ActivationLeakyReLU (float negative_slope_ = 0.01f) : negative_slope (negative_slope_) {}
    using Activation::apply;
    void apply (float* data, long size) override;

    float negative_slope;
};

// One slope per channel (row); a list shorter than the rows repeats, so one slope serves all.
class ActivationPReLU : public Activation
{
public:
    // Throws std::runtime_error for an empty slope list.
    explicit ActivationPReLU (std::vector<float> negative_slopes);
    using Activation::apply;
    void apply (Eigen::MatrixXf& matrix) override;
    void apply (float* data, long size) override;
    void apply_per_column (float* data, long rows, long cols) override;

    std::vector<float> negative_slopes;
};

class ActivationSigmoid : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationSwish : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationHardSwish : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

class ActivationLeakyHardTanh : public Activation
{
public:
    ActivationLeakyHardTanh (float min_val_ = -1.0f, float max_val_ = 1.0f, float min_slope_ = 0.01f, float max_slope_ = 0.01f)
        : min_val (min_val_), max_val (max_val_), min_slope (min_slope_), max_slope (max_slope_)
    {
    }
    using Activation::apply;
    void apply (float* data, long size) override;

    float min_val, max_val, min_slope, max_slope;
};

class ActivationSoftsign : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long size) override;
};

// A function tabulated over min_x … max_x and read back by linear interpolation: memory for speed.
// Inputs outside the range take the value at its nearer end.
class FastLUTActivation : public Activation
{
public:
    // Throws std::runtime_error for fewer than 2 entries or a range that is empty or not finite.
    FastLUTActivation (float min_x, float max_x, std::size_t size, const std::function<float (float)>& f);
    using Activation::apply;
    void apply (float* data, long size) override;

    float lookup (float x) const;

    float min_x, max_x, step, inv_step;
    std::size_t size;
    std::vector<float> table;
};
} // namespace nam::activations
