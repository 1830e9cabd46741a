// Every architecture against the naive forward pass of its model file, for every way of cutting
// the stream into blocks, without allocating while it plays. (The WaveNet's own variants are in
// wavenet/WaveNetReferenceTest.cpp.)
#include "nam/ModelFile.h"

#include "ModelFixtures.h"
#include "NaiveModels.h"
#include "ReferenceRun.h"

#include <gtest/gtest.h>

using namespace nam::testing;

namespace
{
struct Variant
{
    std::string name;
    ModelFixture fixture;
};

std::vector<Variant> variants()
{
    std::vector<Variant> v;
    v.push_back ({ "Linear, direct", makeLinear ({ .receptiveField = 64 }, 51) });
    v.push_back ({ "Linear, two in and three out", makeLinear ({ .receptiveField = 40, .inChannels = 2, .outChannels = 3 }, 52) });
    v.push_back ({ "Linear, partitioned FFT", makeLinear ({ .receptiveField = 1500 }, 53) });
    v.push_back ({ "Linear, long kernel", makeLinear ({ .receptiveField = 8193, .bias = false }, 54) });
    v.push_back ({ "Linear, FFT asked for a short kernel", makeLinear ({ .receptiveField = 100, .implementation = "fft" }, 55) });

    v.push_back ({ "ConvNet", makeConvNet ({ .channels = 4, .dilations = { 1, 2, 4, 8, 16, 32 } }, 56) });
    v.push_back ({ "ConvNet, batch normalisation", makeConvNet ({ .channels = 6, .dilations = { 1, 3, 9, 27 }, .batchnorm = true, .activation = "ReLU" }, 57) });
    v.push_back ({ "ConvNet, groups and two channels each way",
                   makeConvNet ({ .channels = 4, .dilations = { 2, 1, 7 }, .activation = "SiLU", .groups = 2, .inChannels = 2, .outChannels = 2 }, 58) });
    v.push_back ({ "ConvNet, depthwise", makeConvNet ({ .channels = 3, .dilations = { 1, 5 }, .activation = "Hardtanh", .groups = 3, .inChannels = 3 }, 59) });
    v.push_back ({ "ConvNet, per-channel slopes",
                   makeConvNet ({ .channels = 2, .dilations = { 1, 0, 3 }, .activation = { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.3 } } } }, 60) });

    v.push_back ({ "LSTM, one layer of 24", makeLstm ({ .hiddenSize = 24 }, 61) });
    v.push_back ({ "LSTM, two layers", makeLstm ({ .numLayers = 2, .hiddenSize = 8 }, 62) });
    v.push_back ({ "LSTM, wider input than channels", makeLstm ({ .inputSize = 3, .hiddenSize = 5, .inChannels = 2, .outChannels = 2 }, 63) });
    v.push_back ({ "LSTM, no layers", makeLstm ({ .numLayers = 0, .hiddenSize = 3, .outChannels = 2 }, 64) });

    for (const auto& [name, fixture] : standardFixtures())
        if (name == "container" || name == "slimmable_wavenet" || name == "container_of_tensors")
            v.push_back ({ "standard fixture " + name, fixture });
    return v;
}
} // namespace

TEST (ArchitectureReference, everyArchitectureMatchesTheNaiveForwardPassInEveryBlockPartition)
{
    for (const auto& variant : variants())
    {
        SCOPED_TRACE (variant.name);
        const auto input = referenceSignal (naiveInputChannels (variant.fixture.model));
        const auto expected = naiveForward (variant.fixture.model, input);

        // A fresh network for each partition: a reset does not bring an LSTM back to the states
        // stored in its file.
        expectMatchesInEveryPartition ([&] { return nam::get_dsp (variant.fixture.model, nam::DspLoadOptions { false }); },
                                       input, expected);
    }
}
