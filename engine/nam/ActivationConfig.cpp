#include "nam/ActivationConfig.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace nam::activations
{
namespace
{
// Names are exact and case-sensitive; only the leaky hard tanh has two spellings.
constexpr std::pair<const char*, ActivationType> namedTypes[] = {
    { "Tanh", ActivationType::Tanh },
    { "Hardtanh", ActivationType::Hardtanh },
    { "Fasttanh", ActivationType::Fasttanh },
    { "ReLU", ActivationType::ReLU },
    { "LeakyReLU", ActivationType::LeakyReLU },
    { "PReLU", ActivationType::PReLU },
    { "Sigmoid", ActivationType::Sigmoid },
    { "SiLU", ActivationType::SiLU },
    { "Hardswish", ActivationType::Hardswish },
    { "LeakyHardtanh", ActivationType::LeakyHardtanh },
    { "LeakyHardTanh", ActivationType::LeakyHardtanh },
    { "Softsign", ActivationType::Softsign },
};

float memberOr (const nlohmann::json& j, const char* key, float fallback)
{
    return j.contains (key) ? j.at (key).get<float>() : fallback;
}
} // namespace

ActivationType activation_type_from_name (const std::string& name)
{
    for (const auto& [text, type] : namedTypes)
        if (name == text)
            return type;
    throw std::runtime_error ("Unknown activation type: " + name);
}

ActivationConfig ActivationConfig::simple (ActivationType type)
{
    ActivationConfig config;
    config.type = type;
    return config;
}

ActivationConfig ActivationConfig::from_json (const nlohmann::json& j)
{
    if (j.is_string())
        return simple (activation_type_from_name (j.get<std::string>()));

    if (! j.is_object())
        throw std::runtime_error ("Invalid activation config: expected string or object");

    auto config = simple (activation_type_from_name (j.at ("type").get<std::string>()));
    switch (config.type)
    {
        case ActivationType::LeakyReLU:
            config.negative_slope = memberOr (j, "negative_slope", 0.01f);
            break;
        case ActivationType::PReLU:
            if (j.contains ("negative_slope"))
                config.negative_slope = j.at ("negative_slope").get<float>();
            else if (j.contains ("negative_slopes"))
                config.negative_slopes = j.at ("negative_slopes").get<std::vector<float>>();
            break;
        case ActivationType::LeakyHardtanh:
            config.min_val = memberOr (j, "min_val", -1.0f);
            config.max_val = memberOr (j, "max_val", 1.0f);
            config.min_slope = memberOr (j, "min_slope", 0.01f);
            config.max_slope = memberOr (j, "max_slope", 0.01f);
            break;
        default:
            break;
    }
    return config;
}
} // namespace nam::activations
