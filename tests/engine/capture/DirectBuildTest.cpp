#include "capture/DirectBuild.h"

#include "capture/ContainerAssembly.h"

#include "FailureMessage.h"
#include "TestArchitecture.h"

#include <gtest/gtest.h>

using capture::testing::failureOf;
using capture::testing::firModel;
using capture::testing::render;
using nlohmann::json;
namespace detail = wendmark::nam::detail;

namespace
{
const std::vector<float> taps { 0.75f, -0.5f, 0.125f, 0.0625f };

vorm::Decoded packedAndDecoded (const json& model, vorm::PackOptions options = {})
{
    const auto text = model.dump();
    const auto bytes = vorm::pack (text.data(), text.size(), options);
    auto decoded = vorm::decode (bytes.data(), bytes.size(), vorm::loaderMaxWeights);
    EXPECT_TRUE (decoded.has_value());
    return decoded.value_or (vorm::Decoded {});
}

json plainModel (const char* architecture, json config)
{
    return { { "version", "0.5.4" }, { "architecture", architecture }, { "config", std::move (config) }, { "weights", 0 } };
}
} // namespace

TEST (DirectBuild, takesLinearAndWaveNetModelsWhoseConfigCarriesNoWeights)
{
    const json wavenetConfig = { { "layers", json::array() }, { "head_scale", 0.02 } };
    const json withConditionWeights = { { "layers", json::array() }, { "condition_dsp", { { "weights", json::array() } } } };
    const json container = { { "architecture", "SlimmableContainer" },
                             { "config", { { "submodels", { { { "max_value", 1.0 }, { "model", plainModel ("Linear", json::object()) } } } } } } };
    const json emptyContainer = { { "architecture", "SlimmableContainer" }, { "config", { { "submodels", json::array() } } } };
    const json mixedContainer = { { "architecture", "SlimmableContainer" },
                                  { "config", { { "submodels", { { { "max_value", 1.0 }, { "model", plainModel ("LSTM", json::object()) } } } } } } };

    const struct
    {
        const char* name;
        json document;
        bool buildable;
    } cases[] = {
        { "Linear", plainModel ("Linear", { { "receptive_field", 4 }, { "bias", false } }), true },
        { "WaveNet", plainModel ("WaveNet", wavenetConfig), true },
        { "a condition network carrying weights", plainModel ("WaveNet", withConditionWeights), false },
        { "weights deep inside an array", plainModel ("WaveNet", { { "x", { 1, { { "weights", 0 } } } } }), false },
        { "ConvNet", plainModel ("ConvNet", json::object()), false },
        { "lower-case name", plainModel ("wavenet", json::object()), false },
        { "config that is no object", plainModel ("Linear", json::array()), false },
        { "architecture that is no string", { { "architecture", 1 }, { "config", json::object() } }, false },
        { "not an object", json::array ({ 1 }), false },
        { "a container without sub-models", emptyContainer, false },
        { "a container with an LSTM", mixedContainer, false },
        { "a container of Linear models", container, detail::containerAssemblyAvailable() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (detail::directBuildable (c.document), c.buildable) << c.name;
}

TEST (DirectBuild, buildsTheSameNetworkAsTheModelText)
{
    const auto model = firModel (taps);
    for (const bool planes : { false, true })
    {
        vorm::PackOptions options;
        options.bytePlanes = planes;
        const auto decoded = packedAndDecoded (model, options);
        const auto direct = detail::buildDirectModel (decoded.document, decoded);
        const auto fromText = nam::get_dsp (model);

        EXPECT_EQ (render (*direct), render (*fromText));
        EXPECT_EQ (direct->GetLoudness(), fromText->GetLoudness());
        EXPECT_EQ (direct->GetInputLevel(), fromText->GetInputLevel());
        EXPECT_FALSE (direct->HasOutputLevel()) << "a null level is not set";
        EXPECT_EQ (direct->GetExpectedSampleRate(), 48000.0);
    }
}

TEST (DirectBuild, refusesModelsWithoutAValidTensorReference)
{
    auto model = firModel (taps);
    const auto decoded = packedAndDecoded (model);

    auto missing = decoded.document;
    missing.erase ("weights");
    auto outOfRange = decoded.document;
    outOfRange["weights"] = 5;
    auto notAnIndex = decoded.document;
    notAnIndex["weights"] = json::array ({ 1.0 });

    for (const auto& document : { missing, outOfRange, notAnIndex })
        EXPECT_EQ (failureOf ([&] { detail::buildDirectModel (document, decoded); }), "Corrupted model file is missing weights.");

    auto unsupported = decoded.document;
    unsupported["version"] = "0.9.0";
    EXPECT_EQ (failureOf ([&] { detail::buildDirectModel (unsupported, decoded); }), "Model config is an unsupported version 0.9.0.");
    EXPECT_NE (failureOf ([&] { detail::buildDirect (vorm::Decoded { json::object(), {} }); }), "accepted");
}

TEST (DirectBuild, readsMetadataOnlyWhereItIsPresent)
{
    const struct
    {
        const char* name;
        json metadata;
        std::optional<double> loudness;
    } cases[] = {
        { "a number", { { "loudness", -18.5 } }, -18.5 },
        { "null loudness", { { "loudness", nullptr } }, std::nullopt },
        { "null metadata", nullptr, std::nullopt },
        { "metadata that is an array", json::array ({ 1 }), std::nullopt },
        { "no loudness member", { { "gain", 3 } }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        json model = { { "version", "0.5.4" }, { "metadata", c.metadata } };
        const auto metadata = detail::readModelMetadata (model);
        EXPECT_EQ (metadata.loudness, c.loudness) << c.name;
        EXPECT_EQ (metadata.sample_rate, -1.0) << c.name;
        EXPECT_EQ (metadata.version, "0.5.4");
    }
    EXPECT_THROW (detail::optionalNumber (json { { "loudness", "loud" } }, "loudness"), nlohmann::json::type_error);
    EXPECT_EQ (detail::optionalNumber (json::array(), "loudness"), std::nullopt);
}
