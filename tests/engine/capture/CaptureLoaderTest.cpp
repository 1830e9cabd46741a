#include "capture/CaptureLoader.h"

#include "capture/DirectBuild.h"
#include "capture/Vorm.h"

#include "FailureMessage.h"
#include "ModelFixtures.h"
#include "TestArchitecture.h"
#include "VormImage.h"

#include <gtest/gtest.h>

#include <limits>

using capture::testing::firModel;
using capture::testing::render;
using capture::testing::TestFir;
using nlohmann::json;
using wendmark::nam::detail::loadNetworks;
using wendmark::nam::detail::ModelTraits;
using wendmark::nam::detail::NetworkPair;

namespace
{
const std::vector<float> taps { 0.5f, 0.25f, -0.125f };

std::vector<std::uint8_t> bytesOf (const std::string& text) { return { text.begin(), text.end() }; }

std::vector<std::uint8_t> packed (const json& model)
{
    const auto text = model.dump();
    return vorm::pack (text.data(), text.size(), {});
}

struct Loaded
{
    int count = 0;
    NetworkPair networks;
    ModelTraits traits;
};

Loaded load (const std::vector<std::uint8_t>& bytes, int requested = 1)
{
    Loaded loaded;
    loaded.count = loadNetworks (bytes.data(), bytes.size(), requested, loaded.networks, loaded.traits);
    return loaded;
}

std::string failureOf (const std::vector<std::uint8_t>& bytes)
{
    return capture::testing::failureOf ([&] { load (bytes); });
}

// A container whose one tensor holds the given values, under a model document.
std::vector<std::uint8_t> containerWith (const std::string& text, const std::vector<float>& values)
{
    capture::testing::VormImage image;
    image.text = text;
    image.sizes = { static_cast<std::uint32_t> (values.size()) };
    image.payload = capture::testing::float32Payload (values, false);
    return image.bytes();
}
} // namespace

TEST (CaptureLoader, loadsModelTextAndItsContainerAsTheSameNetworks)
{
    const auto model = firModel (taps);
    const auto fromText = load (bytesOf (model.dump()), 2);
    const auto fromContainer = load (packed (model), 2);

    for (const auto* loaded : { &fromText, &fromContainer })
    {
        ASSERT_EQ (loaded->count, 2);
        ASSERT_NE (loaded->networks[0], nullptr);
        ASSERT_NE (loaded->networks[1], nullptr);
        EXPECT_NE (loaded->networks[0], loaded->networks[1]) << "one network per channel";
        EXPECT_EQ (dynamic_cast<TestFir&> (*loaded->networks[1]).taps, taps);
    }
    EXPECT_EQ (render (*fromText.networks[0]), render (*fromContainer.networks[0]));
    EXPECT_EQ (fromText.traits.signature, fromContainer.traits.signature);
    EXPECT_EQ (fromText.traits.prewarm, fromContainer.traits.prewarm);
}

TEST (CaptureLoader, replacesBothNetworksOnSuccessAndNoneOnFailure)
{
    Loaded loaded = load (bytesOf (firModel (taps).dump()), 2);
    auto* first = loaded.networks[0].get();

    const auto broken = bytesOf (R"({"version":"0.5.4")");
    EXPECT_ANY_THROW (loadNetworks (broken.data(), broken.size(), 1, loaded.networks, loaded.traits));
    EXPECT_EQ (loaded.networks[0].get(), first);

    const auto model = bytesOf (firModel (taps).dump());
    EXPECT_EQ (loadNetworks (model.data(), model.size(), 1, loaded.networks, loaded.traits), 1);
    EXPECT_NE (loaded.networks[0], nullptr);
    EXPECT_EQ (loaded.networks[1], nullptr);
}

TEST (CaptureLoader, givesARecurrentModelTwoNetworksForOneChannel)
{
    auto model = firModel (taps);
    model["config"]["inner"] = json::array ({ { { "architecture", "LSTM" }, { "config", json::object() } } });
    for (const auto& bytes : { bytesOf (model.dump()), packed (model) })
    {
        const auto loaded = load (bytes, 1);
        EXPECT_TRUE (loaded.traits.recurrent);
        EXPECT_EQ (loaded.count, 2);
        EXPECT_NE (loaded.networks[1], nullptr);
    }
}

TEST (CaptureLoader, reportsWhatIsWrongWithABrokenCapture)
{
    const float inf = std::numeric_limits<float>::infinity();
    const auto directText = R"({"version":"0.5.4","architecture":"WaveNet","config":{},"weights":0})";
    const auto textPathText = R"({"version":"0.5.4","architecture":"CaptureTestFir","config":{"taps":1},"weights":0})";
    const auto unsupportedText = R"({"version":"0.9.0","architecture":"Linear","config":{},"weights":0})";
    auto truncated = packed (firModel (taps));
    truncated.pop_back();

    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        { "text that starts with the magic", bytesOf ("VORM is not a capture"), "vorm: not a capture" },
        { "a truncated container", truncated, "vorm: not a capture" },
        { "an infinite weight in a directly built container", containerWith (directText, { inf }), "vorm: a weight that is not finite" },
        { "an infinite weight in an unpacked container", containerWith (textPathText, { inf }), "vorm: not a capture" },
        { "an unsupported version in a directly built container", containerWith (unsupportedText, { 1.0f }),
          "Model config is an unsupported version 0.9.0." },
        { "text nested too deeply", bytesOf (std::string (129, '[') + std::string (129, ']')), "Model file is nested deeper than 128 levels" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (failureOf (c.bytes), c.message) << c.name;

    EXPECT_EQ (load (containerWith (textPathText, { 2.0f })).count, 1);
}

TEST (CaptureLoader, parsesShortInputAsTextAndFailsWithTheParserError)
{
    for (const std::string text : { "", "VOR", "{}x" })
        EXPECT_THROW (load (bytesOf (text)), nlohmann::json::parse_error) << text;
    NetworkPair networks;
    ModelTraits traits;
    EXPECT_THROW (loadNetworks (nullptr, 0, 1, networks, traits), nlohmann::json::parse_error);
}

// The standard fixtures of the architectures that are built from tensors (Linear, WaveNet and
// containers of them) play exactly as their model text does, or fail with the same message where
// this build cannot load them.
TEST (CaptureLoader, buildsContainersDirectlyBitIdenticalToTheirText)
{
    int compared = 0;
    for (const auto& [name, fixture] : nam::testing::standardFixtures())
    {
        SCOPED_TRACE (name);
        for (const auto encoding : { vorm::Encoding::Float32, vorm::Encoding::Float16 })
        {
            vorm::PackOptions options;
            options.encoding = encoding;
            options.bytePlanes = encoding == vorm::Encoding::Float16;
            const auto text = fixture.text();
            const auto container = vorm::pack (text.data(), text.size(), options);
            const auto decoded = vorm::decode (container.data(), container.size(), vorm::loaderMaxWeights);
            ASSERT_TRUE (decoded.has_value());
            if (! wendmark::nam::detail::directBuildable (decoded->document))
                continue;

            // The text the container stands for: its weights rounded as stored.
            const auto unpacked = vorm::unpack (container.data(), container.size(), vorm::maxUnpackedTextBytes);
            const auto model = json::parse (unpacked.begin(), unpacked.end());
            std::unique_ptr<nam::DSP> fromText;
            const auto textFailure = capture::testing::failureOf ([&] { fromText = nam::get_dsp (model); });
            if (fromText == nullptr)
            {
                EXPECT_EQ (failureOf (container), textFailure);
                continue;
            }

            const auto direct = load (container, 2);
            ASSERT_EQ (direct.count, 2);
            EXPECT_EQ (render (*direct.networks[0]), render (*fromText));
            EXPECT_EQ (render (*direct.networks[1]), render (*fromText));
            EXPECT_EQ (direct.traits.signature, load (bytesOf (text)).traits.signature);
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no architecture that is built from tensors is registered in this build";
}
