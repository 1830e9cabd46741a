#include "nam/ActivationConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

using nam::activations::ActivationConfig;
using nam::activations::ActivationType;

namespace
{
std::string failureOf (const nlohmann::json& j)
{
    try
    {
        ActivationConfig::from_json (j);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace

TEST (ActivationConfig, namesAreMatchedExactly)
{
    const std::pair<const char*, ActivationType> names[] = {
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
    for (const auto& [name, type] : names)
    {
        EXPECT_EQ (ActivationConfig::from_json (name).type, type) << name;
        EXPECT_EQ (ActivationConfig::from_json ({ { "type", name } }).type, type) << name;
    }

    EXPECT_EQ (failureOf ("leakyrelu"), "Unknown activation type: leakyrelu");
    EXPECT_EQ (failureOf ({ { "type", "Swish" } }), "Unknown activation type: Swish");
    for (const nlohmann::json& other : { nlohmann::json (3), nlohmann::json(), nlohmann::json::array ({ "Tanh" }), nlohmann::json (true) })
        EXPECT_EQ (failureOf (other), "Invalid activation config: expected string or object") << other.dump();
}

TEST (ActivationConfig, readsTheParametersOfItsType)
{
    const auto leaky = ActivationConfig::from_json ({ { "type", "LeakyReLU" } });
    EXPECT_EQ (leaky.negative_slope, 0.01f);
    EXPECT_EQ (ActivationConfig::from_json ({ { "type", "LeakyReLU" }, { "negative_slope", 0.2 } }).negative_slope, 0.2f);

    const auto prelu = ActivationConfig::from_json ({ { "type", "PReLU" }, { "negative_slope", 0.1 }, { "negative_slopes", { 0.2, 0.3 } } });
    EXPECT_EQ (prelu.negative_slope, 0.1f);
    EXPECT_FALSE (prelu.negative_slopes.has_value());
    const auto perChannel = ActivationConfig::from_json ({ { "type", "PReLU" }, { "negative_slopes", { 0.2, 0.3 } } });
    EXPECT_EQ (perChannel.negative_slopes, (std::vector<float> { 0.2f, 0.3f }));
    const auto bare = ActivationConfig::from_json ({ { "type", "PReLU" } });
    EXPECT_FALSE (bare.negative_slope.has_value() || bare.negative_slopes.has_value());

    const auto hard = ActivationConfig::from_json ({ { "type", "LeakyHardTanh" }, { "max_val", 2 }, { "min_slope", true } });
    EXPECT_EQ (hard.min_val, -1.0f);
    EXPECT_EQ (hard.max_val, 2.0f);
    EXPECT_EQ (hard.min_slope, 1.0f); // a boolean counts as 1
    EXPECT_EQ (hard.max_slope, 0.01f);

    // Parameters of other types are ignored.
    const auto tanh = ActivationConfig::from_json ({ { "type", "Tanh" }, { "negative_slope", 0.5 } });
    EXPECT_FALSE (tanh.negative_slope.has_value());

    EXPECT_NE (failureOf ({ { "type", "LeakyReLU" }, { "negative_slope", nullptr } }).find ("type_error"), std::string::npos);
    EXPECT_NE (failureOf ({ { "type", "PReLU" }, { "negative_slopes", "0.1" } }).find ("type_error"), std::string::npos);
    EXPECT_NE (failureOf ({ { "negative_slope", 0.1 } }).find ("key 'type' not found"), std::string::npos);
}
