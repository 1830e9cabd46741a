#include "nam/Activations.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using kestrune::testing::ScopedAllocationCounter;
using nam::activations::Activation;
using nam::activations::ActivationConfig;
using nam::activations::ActivationType;

namespace
{
float applied (const Activation::Ptr& activation, float x)
{
    activation->apply (&x, 1);
    return x;
}

Activation::Ptr simple (ActivationType type) { return Activation::get_activation (ActivationConfig::simple (type)); }

// Restores the registry after a test that switches entries.
struct RegistryGuard
{
    ~RegistryGuard()
    {
        Activation::disable_lut ("Tanh");
        Activation::disable_lut ("Sigmoid");
        Activation::disable_lut ("SiLU");
        Activation::disable_fast_tanh();
        Activation::_activations()["Tanh"] = tanh;
        Activation::_activations()["Sigmoid"] = sigmoid;
        Activation::_activations()["SiLU"] = silu;
    }

    Activation::Ptr tanh = Activation::get_activation ("Tanh");
    Activation::Ptr sigmoid = Activation::get_activation ("Sigmoid");
    Activation::Ptr silu = Activation::get_activation ("SiLU");
};
} // namespace

TEST (Activations, kernelsGiveTheirFunctionAtRepresentativePoints)
{
    struct Case
    {
        ActivationType type;
        float x;
        float expected;
    };
    const float e = std::exp (-1.0f);
    const Case cases[] = {
        { ActivationType::Tanh, 0.5f, std::tanh (0.5f) },
        { ActivationType::Tanh, -3.0f, std::tanh (-3.0f) },
        { ActivationType::Hardtanh, 2.0f, 1.0f },
        { ActivationType::Hardtanh, -2.0f, -1.0f },
        { ActivationType::Hardtanh, 0.3f, 0.3f },
        { ActivationType::Fasttanh, 0.0f, 0.0f },
        { ActivationType::ReLU, -2.0f, 0.0f },
        { ActivationType::ReLU, 2.5f, 2.5f },
        { ActivationType::LeakyReLU, -2.0f, -0.02f },
        { ActivationType::LeakyReLU, 3.0f, 3.0f },
        { ActivationType::PReLU, -1.0f, -0.01f },
        { ActivationType::Sigmoid, 0.0f, 0.5f },
        { ActivationType::Sigmoid, 1.0f, 1.0f / (e + 1.0f) },
        { ActivationType::SiLU, 1.0f, 1.0f / (e + 1.0f) },
        { ActivationType::SiLU, -100.0f, -0.0f },
        { ActivationType::Hardswish, -3.0f, 0.0f },
        { ActivationType::Hardswish, -5.0f, 0.0f },
        { ActivationType::Hardswish, 3.0f, 3.0f },
        { ActivationType::Hardswish, 1.0f, 4.0f * 1.0f * 0.16666667f },
        { ActivationType::LeakyHardtanh, 3.0f, 1.02f },
        { ActivationType::LeakyHardtanh, -3.0f, -1.02f },
        { ActivationType::LeakyHardtanh, 0.5f, 0.5f },
        { ActivationType::Softsign, 1.0f, 0.5f },
        { ActivationType::Softsign, -3.0f, -0.75f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (applied (simple (c.type), c.x), c.expected, 1e-6f)
            << "type " << static_cast<int> (c.type) << " at " << c.x;
}

TEST (Activations, fastTanhIsOddAndCloseToTanh)
{
    const auto fast = simple (ActivationType::Fasttanh);
    for (float x = -8.0f; x <= 8.0f; x += 0.0625f)
    {
        EXPECT_EQ (applied (fast, -x), -applied (fast, x)) << x;
        EXPECT_NEAR (applied (fast, x), std::tanh (x), 0.003f) << x;
    }
}

TEST (Activations, preluTakesOneSlopePerRow)
{
    const auto prelu = Activation::get_activation (
        ActivationConfig::from_json ({ { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2 } } }));
    Eigen::MatrixXf m (2, 3);
    m << -1.0f, 2.0f, -3.0f, //
        -4.0f, -5.0f, 6.0f;
    prelu->apply (m);
    Eigen::MatrixXf expected (2, 3);
    expected << -0.1f, 2.0f, -0.3f, //
        -0.8f, -1.0f, 6.0f;
    EXPECT_TRUE (m.isApprox (expected)) << m;

    // With both keys the single slope serves every channel.
    const auto single = Activation::get_activation (
        ActivationConfig::from_json ({ { "type", "PReLU" }, { "negative_slope", 0.1 }, { "negative_slopes", { 0.2, 0.3 } } }));
    Eigen::MatrixXf n = Eigen::MatrixXf::Constant (2, 2, -1.0f);
    single->apply (n);
    EXPECT_TRUE (n.isApprox (Eigen::MatrixXf::Constant (2, 2, -0.1f)));

    EXPECT_THROW (Activation::get_activation (ActivationConfig::from_json ({ { "type", "PReLU" }, { "negative_slopes", nlohmann::json::array() } })),
                  std::runtime_error);

    // Column by column, a channel is the row within its column: 3 rows and 2 slopes give rows 0
    // and 2 the first slope in every column, where the flat form would move on with the index.
    float block[] = { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    prelu->apply_per_column (block, 3, 2);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (block[3 * c + 0], -0.1f);
        EXPECT_FLOAT_EQ (block[3 * c + 1], -0.2f);
        EXPECT_FLOAT_EQ (block[3 * c + 2], -0.1f);
    }
}

TEST (Activations, parameterisedTypesGetInstancesOfTheirOwn)
{
    // Without a slope the shared entry serves; a file always states one (0.01 when it leaves it out).
    EXPECT_EQ (simple (ActivationType::LeakyReLU), Activation::get_activation ("LeakyReLU"));
    const auto fromFile = Activation::get_activation (ActivationConfig::from_json ({ { "type", "LeakyReLU" } }));
    EXPECT_NE (fromFile, Activation::get_activation ("LeakyReLU"));
    EXPECT_NEAR (applied (fromFile, -1.0f), -0.01f, 1e-9f);

    const auto own = Activation::get_activation (ActivationConfig::from_json ({ { "type", "LeakyReLU" }, { "negative_slope", 0.2 } }));
    EXPECT_NE (own, Activation::get_activation ("LeakyReLU"));
    EXPECT_NEAR (applied (own, -1.0f), -0.2f, 1e-7f);

    EXPECT_EQ (simple (ActivationType::Tanh), Activation::get_activation ("Tanh"));
    EXPECT_EQ (Activation::get_activation ("LeakyHardTanh"), nullptr); // the registry knows one spelling
    EXPECT_EQ (Activation::_activations().size(), 11u);
}

TEST (Activations, blocksOfWholeColumnsAndStridedBlocksAreApplied)
{
    const auto relu = simple (ActivationType::ReLU);
    Eigen::MatrixXf m = Eigen::MatrixXf::Constant (4, 5, -1.0f);
    relu->apply (m.leftCols (2));
    relu->apply (m.block (1, 3, 2, 2)); // not whole columns: only its own entries change
    EXPECT_EQ (m.leftCols (2).sum(), 0.0f);
    EXPECT_EQ (m.col (2).sum(), -4.0f);
    EXPECT_EQ (m.block (1, 3, 2, 2).sum(), 0.0f);
    EXPECT_EQ (m (0, 3), -1.0f);
    EXPECT_EQ (m (3, 4), -1.0f);
}

TEST (Activations, everyKernelRunsInPlaceWithoutAllocating)
{
    RegistryGuard guard;
    Activation::enable_lut ("Sigmoid", -8.0f, 8.0f, 1024);
    std::vector<Activation::Ptr> all;
    for (const auto& [name, activation] : Activation::_activations())
        all.push_back (activation);
    all.push_back (Activation::get_activation (ActivationConfig::from_json ({ { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2, 0.3 } } })));

    Eigen::MatrixXf m = Eigen::MatrixXf::Random (16, 512) * 4.0f;
    for (const auto& activation : all)
    {
        ScopedAllocationCounter counter;
        activation->apply (m);
        activation->apply (m.leftCols (100));
        activation->apply (m.topRows (8));
        EXPECT_EQ (counter.count(), 0);
        EXPECT_TRUE (m.allFinite());
    }
}

TEST (Activations, fastTanhSwitchExchangesTheTanhEntryAndKeepsTheFirstBackup)
{
    RegistryGuard guard;
    const auto original = Activation::get_activation ("Tanh");
    const auto fast = Activation::get_activation ("Fasttanh");

    Activation::enable_fast_tanh();
    EXPECT_TRUE (Activation::using_fast_tanh);
    EXPECT_EQ (simple (ActivationType::Tanh), fast);
    Activation::enable_fast_tanh();
    Activation::disable_fast_tanh();
    EXPECT_FALSE (Activation::using_fast_tanh);
    EXPECT_EQ (simple (ActivationType::Tanh), original);
    Activation::disable_fast_tanh();
    EXPECT_EQ (simple (ActivationType::Tanh), original);
}

TEST (Activations, lookupTablesInterpolateAndHoldTheirEnds)
{
    RegistryGuard guard;
    const auto original = Activation::get_activation ("Tanh");

    Activation::enable_lut ("Tanh", -1.0f, 1.0f, 3);
    const auto table = std::dynamic_pointer_cast<nam::activations::FastLUTActivation> (Activation::get_activation ("Tanh"));
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->table, (std::vector<float> { std::tanh (-1.0f), 0.0f, std::tanh (1.0f) }));

    struct Case
    {
        float x, expected;
    };
    for (const auto& c : { Case { 0.5f, std::tanh (1.0f) / 2.0f }, Case { 1.0f, std::tanh (1.0f) }, Case { 7.0f, std::tanh (1.0f) },
                           Case { -0.5f, std::tanh (-1.0f) / 2.0f }, Case { -9.0f, std::tanh (-1.0f) },
                           Case { NAN, std::tanh (-1.0f) } })
        EXPECT_NEAR (table->lookup (c.x), c.expected, 1e-6f) << c.x;

    Activation::disable_lut ("Tanh");
    EXPECT_EQ (Activation::get_activation ("Tanh"), original);

    Activation::enable_lut ("SiLU", -4.0f, 4.0f, 801);
    EXPECT_NEAR (applied (Activation::get_activation ("SiLU"), 1.0f), nam::activations::swish (1.0f), 1e-4f);
}

TEST (Activations, lookupSwitchesRefuseOtherNamesAndUnusableTables)
{
    RegistryGuard guard;
    const auto before = Activation::get_activation ("ReLU");
    const auto message = [] (const std::function<void()>& f) -> std::string {
        try
        {
            f();
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return "accepted";
    };
    EXPECT_EQ (message ([] { Activation::enable_lut ("ReLU", -1.0f, 1.0f, 16); }),
               "Tried to enable LUT for a function other than Tanh, Sigmoid, or SiLU");
    EXPECT_EQ (message ([] { Activation::disable_lut ("tanh"); }),
               "Tried to disable LUT for a function other than Tanh, Sigmoid, or SiLU");
    EXPECT_EQ (Activation::get_activation ("ReLU"), before);

    const auto sigmoid = Activation::get_activation ("Sigmoid");
    EXPECT_NE (message ([] { Activation::enable_lut ("Sigmoid", -1.0f, 1.0f, 1); }), "accepted");
    EXPECT_NE (message ([] { Activation::enable_lut ("Sigmoid", 1.0f, 1.0f, 16); }), "accepted");
    EXPECT_EQ (Activation::get_activation ("Sigmoid"), sigmoid);

    // Never enabled: the entry stays usable.
    Activation::disable_lut ("Sigmoid");
    EXPECT_EQ (Activation::get_activation ("Sigmoid"), sigmoid);
}
