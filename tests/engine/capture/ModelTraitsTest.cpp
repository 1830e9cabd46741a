#include "capture/ModelTraits.h"

#include "capture/ReceptiveField.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using wendmark::nam::detail::modelTraits;

namespace
{
json wavenetLayer (json dilations, int kernelSize)
{
    return { { "input_size", 1 }, { "condition_size", 1 }, { "channels", 4 }, { "head_size", 1 }, { "head_bias", false }, { "dilations", std::move (dilations) }, { "kernel_size", kernelSize }, { "activation", "Tanh" } };
}

json model (const char* architecture, json config)
{
    return { { "version", "0.5.4" }, { "architecture", architecture }, { "config", std::move (config) }, { "weights", json::array() } };
}

json wavenet (json layers, json extra = json::object())
{
    json config = { { "layers", std::move (layers) }, { "head_scale", 0.02 } };
    config.update (extra);
    return model ("WaveNet", config);
}

json container (std::vector<json> models)
{
    json submodels = json::array();
    double maxValue = 0.5;
    for (auto& m : models)
    {
        submodels.push_back ({ { "max_value", maxValue }, { "model", std::move (m) } });
        maxValue += 0.5;
    }
    return model ("SlimmableContainer", { { "submodels", submodels } });
}

const json lstm = model ("LSTM", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 8 } });
const json linear128 = model ("Linear", { { "receptive_field", 128 }, { "bias", true } });
const json convnet = model ("ConvNet", { { "channels", 4 }, { "dilations", { 1, 2, 4 } }, { "batchnorm", false }, { "activation", "Tanh" } });
const json wavenet31 = wavenet ({ wavenetLayer ({ 1, 2, 4, 8 }, 3) });

// 32-bit FNV-1a, written out here from its definition.
std::uint32_t fnv1a (const std::string& bytes)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : bytes)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}
} // namespace

TEST (ModelTraits, derivesPrewarmDrainAndRecurrenceFromTheConfig)
{
    const struct
    {
        const char* name;
        json document;
        int prewarm;
        int extraDrain;
        bool recurrent;
    } cases[] = {
        { "WaveNet dilations 1, 2, 4, 8 with kernel 3", wavenet31, 31, 0, false },
        { "ConvNet dilations 1, 2, 4", convnet, 8, 0, false },
        { "Linear of 128 taps", linear128, 127, 2048, false },
        { "LSTM", lstm, 0, 0, true },
        { "no config", json { { "architecture", "WaveNet" } }, 0, 0, false },
        { "not an object", json::array(), 0, 0, false },
        { "two layer arrays add up", wavenet ({ wavenetLayer ({ 1, 2 }, 3), wavenetLayer ({ 4 }, 2) }), 1 + 6 + 4, 0, false },
        { "layer heads and the post-stack head widen the field",
          wavenet (json::array ({ [] {
                       auto layer = wavenetLayer ({ 1 }, 3);
                       layer["head"] = { { "out_channels", 1 }, { "kernel_size", 4 }, { "bias", false } };
                       return layer;
                   }() }),
                   { { "head", { { "kernel_sizes", { 3, 1, 0 } } } } }),
          1 + 3 + 2 + 2, 0, false },
        { "kernel sizes pair with dilations up to the shorter list",
          wavenet (json::array ({ { { "dilations", { 1, 2, 4 } }, { "kernel_sizes", { 3, 5 } } } })), 1 + 2 + 8, 0, false },
        { "floating-point entries are truncated", wavenet (json::array ({ wavenetLayer ({ 2.9, -3.0 }, 3) })), 1 + 4, 0, false },
        { "booleans read as 0 and 1", model ("ConvNet", { { "dilations", { true, false, 2 } } }), 4, 0, false },
        { "both a layer field and a declared field",
          wavenet (json::array ({ wavenetLayer ({ 1, 2 }, 3) }), { { "receptive_field", 10 } }), 7 + 48000, 2048, false },
        { "an unreadable dilation", model ("ConvNet", { { "dilations", { 1, "2" } } }), 2 + 48000, 2048, false },
        { "an integer beyond 32 bits", model ("Linear", { { "receptive_field", 4294967296 } }), 48000, 2048, false },
        { "a huge field is clamped", wavenet (json::array ({ wavenetLayer ({ 2147483647, 2147483647 }, 3) })), 2147483647, 0, false },
        { "a condition network adds its field",
          wavenet (json::array ({ wavenetLayer ({ 1, 2 }, 3) }), { { "condition_dsp", wavenet31 } }), 31 + 7, 0, false },
        { "a container takes its widest sub-model", container ({ convnet, wavenet31 }), 31, 0, false },
        { "a container holding a Linear model drains longer", container ({ linear128, wavenet31 }), 127, 2048, false },
        { "a container holding an LSTM is recurrent", container ({ wavenet31, lstm }), 31, 0, true },
        { "an unplaced model makes the field uncertain", model ("ConvNet", { { "dilations", { 1 } }, { "extra", convnet } }), 2 + 48000, 2048, false },
        { "an unplaced LSTM makes the model recurrent", model ("CaptureTestFir", { { "inner", json::array ({ lstm }) } }), 48000, 2048, true },
        { "an unplaced Linear model in a layer array", wavenet (json::array ({ [] {
              auto layer = wavenetLayer ({ 1 }, 2);
              layer["gate"] = linear128;
              return layer;
          }() })),
          2 + 48000, 2048, false },
    };
    for (const auto& c : cases)
    {
        const auto traits = modelTraits (c.document);
        EXPECT_EQ (traits.prewarm, c.prewarm) << c.name;
        EXPECT_EQ (traits.extraDrain, c.extraDrain) << c.name;
        EXPECT_EQ (traits.recurrent, c.recurrent) << c.name;
        EXPECT_NE (traits.signature, 0u) << c.name;
    }
}

TEST (ModelTraits, aKernelSizeThatCannotBeReadMakesTheFieldUncertain)
{
    auto layer = wavenetLayer ({ 1, 2 }, 3);
    layer["kernel_size"] = "3";
    const auto traits = modelTraits (wavenet (json::array ({ layer })));
    EXPECT_EQ (traits.prewarm, 48000);
    EXPECT_EQ (traits.extraDrain, 2048);
}

// Each wrapping model costs the search two levels (the model, then its config).
TEST (ModelTraits, searchesUnplacedModelsToADepthOf32)
{
    auto wrapped = [] (json inner, int times) {
        for (int i = 0; i < times; ++i)
            inner = model ("X", { { "inner", inner } });
        return inner;
    };
    EXPECT_TRUE (modelTraits (wrapped (lstm, 15)).recurrent);
    EXPECT_FALSE (modelTraits (wrapped (lstm, 20)).recurrent);
    EXPECT_EQ (modelTraits (wrapped (lstm, 20)).prewarm, 48000);
}

TEST (ModelTraits, signatureIsFnv1aOfTheArchitectureStream)
{
    const auto document = json::parse (R"({
        "version": "0.5.4",
        "architecture": "WaveNet",
        "config": {"b": [2.5, "x", null, true], "a": -3, "weights": [1, 2], "metadata": {"k": 1}, "c": {"d": 1.0}},
        "sample_rate": 48000,
        "metadata": {"loudness": -18.0},
        "weights": [0.1, 0.2]
    })");
    const std::string ff = "\xff";
    const std::string stream = "\"architecture\"" + ff + "\"WaveNet\"" + ff                                           //
                               + "\"config\"" + ff + "{" + ff                                                         //
                               + "a" + ff + "-3" + ff                                                                 //
                               + "b" + ff + "[" + ff + "f" + ff + "\"x\"" + ff + "null" + ff + "true" + ff + "]" + ff //
                               + "c" + ff + "{" + ff + "d" + ff + "f" + ff + "}" + ff                                 //
                               + "}" + ff                                                                             //
                               + "\"sample_rate\"" + ff + "48000" + ff;
    EXPECT_EQ (modelTraits (document).signature, fnv1a (stream));

    EXPECT_EQ (modelTraits (json::object()).signature, fnv1a (""));
}

TEST (ModelTraits, signatureIgnoresWeightsMetadataAndFloatingPointSettings)
{
    auto base = wavenet31;
    base["sample_rate"] = 48000;
    const auto signature = modelTraits (base).signature;

    auto retrained = base;
    retrained["weights"] = { 1.0, 2.0 };
    retrained["metadata"] = { { "loudness", -3.0 } };
    retrained["config"]["head_scale"] = 0.5;
    retrained["version"] = "0.5.2";
    EXPECT_EQ (modelTraits (retrained).signature, signature);

    auto wider = base;
    wider["config"]["layers"][0]["channels"] = 8;
    EXPECT_NE (modelTraits (wider).signature, signature);

    auto floatRate = base;
    floatRate["sample_rate"] = 48000.0;
    EXPECT_NE (modelTraits (floatRate).signature, signature) << "an integer rate counts by value, a floating-point one by kind";
}
