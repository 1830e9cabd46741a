#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace nam::activations
{
// The element-wise nonlinearities a model file can name.
enum class ActivationType : int
{
    Tanh = 0,
    Hardtanh = 1,
    Fasttanh = 2,
    ReLU = 3,
    LeakyReLU = 4,
    PReLU = 5,
    Sigmoid = 6,
    SiLU = 7,
    Hardswish = 8,
    LeakyHardtanh = 9,
    Softsign = 10,
};

// An activation as a model file configures it: the type and the parameters of the parameterised
// types. Every optional field is empty unless the file set it.
struct ActivationConfig
{
    ActivationType type = ActivationType::Tanh;
    std::optional<float> negative_slope;
    std::optional<std::vector<float>> negative_slopes;
    std::optional<float> min_val;
    std::optional<float> max_val;
    std::optional<float> min_slope;
    std::optional<float> max_slope;

    static ActivationConfig simple (ActivationType type);

    // A name ("Tanh"), or an object with "type" and the type's parameters. Throws
    // std::runtime_error for an unknown name and for any other kind of JSON value; a parameter of
    // the wrong JSON kind fails with the JSON library's type error.
    static ActivationConfig from_json (const nlohmann::json& j);
};

// The type a model file's name stands for, matched exactly; throws "Unknown activation type: ".
ActivationType activation_type_from_name (const std::string& name);
} // namespace nam::activations
