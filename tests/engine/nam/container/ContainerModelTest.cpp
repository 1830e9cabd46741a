#include "nam/container/ContainerConfig.h"
#include "nam/container/ContainerModel.h"

#include "nam/ModelFile.h"

#include "AllocationCounter.h"
#include "FailureMessage.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using nam::container::ContainerModel;
using nam::container::Submodel;
using nam::testing::failureMessage;
using nlohmann::json;

namespace
{
// A submodel that writes its tag and remembers how it was prepared.
class Probe : public nam::DSP
{
public:
    Probe (float tag_, double rate = 48000.0, int channels = 1) : DSP (1, channels, rate), tag (tag_) {}

    void process (float**, float** output, int num_frames) override { std::fill (output[0], output[0] + num_frames, tag); }
    int GetPrewarmSamples() override { return static_cast<int> (tag); }
    void Reset (double sample_rate, int max_buffer_size) override
    {
        ++resets;
        lastRate = sample_rate;
        lastBlock = max_buffer_size;
    }

    float tag;
    int resets = 0;
    double lastRate = 0.0;
    int lastBlock = -1;
};

struct Container
{
    std::vector<Probe*> probes;
    std::unique_ptr<ContainerModel> model;
};

Container containerOf (std::vector<double> maxValues, double rate = 48000.0, std::vector<double> rates = {})
{
    Container c;
    std::vector<Submodel> submodels;
    for (size_t i = 0; i < maxValues.size(); ++i)
    {
        auto probe = std::make_unique<Probe> (static_cast<float> (i + 1), i < rates.size() ? rates[i] : 48000.0);
        c.probes.push_back (probe.get());
        submodels.push_back ({ maxValues[i], std::move (probe) });
    }
    c.model = std::make_unique<ContainerModel> (std::move (submodels), rate);
    return c;
}

float play (nam::DSP& dsp)
{
    float input = 0.0f, output = 0.0f;
    float* in[] = { &input };
    float* out[] = { &output };
    kestrune::testing::ScopedAllocationCounter counter;
    dsp.process (in, out, 1);
    EXPECT_EQ (counter.count(), 0);
    return output;
}
} // namespace

TEST (ContainerModel, refusesSubmodelsThatDoNotCoverTheSizesInOrder)
{
    const auto failure = [] (std::vector<double> maxValues, double rate = 48000.0, std::vector<double> rates = {}) {
        return failureMessage ([&] { containerOf (maxValues, rate, rates); });
    };
    EXPECT_EQ (failure ({}), "ContainerModel: no submodels provided");
    EXPECT_EQ (failure ({ 0.3, 0.3, 1.0 }), "ContainerModel: submodels must be sorted by ascending max_value");
    EXPECT_EQ (failure ({ 0.5, 0.99 }), "ContainerModel: last submodel max_value must be >= 1.0");
    EXPECT_EQ (failure ({ 0.5, 1.0 }, 48000.0, { 48000.0, -1.0 }), "accepted");
    EXPECT_EQ (failure ({ 0.5, 1.0 }, 48000.0, { 48000.0, 44100.0 }),
               "ContainerModel: submodel sample rate mismatch (expected 48000, got 44100)");
    EXPECT_EQ (failure ({ 0.5, 1.0 }, -1.0, { 96000.0, 44100.0 }), "accepted");

    std::vector<Submodel> stereo;
    stereo.push_back ({ 1.0, std::make_unique<Probe> (1.0f, 48000.0, 2) });
    EXPECT_EQ (failureMessage ([&] { ContainerModel (std::move (stereo), 48000.0); }),
               "ContainerModel: submodel 0 must have one input and one output channel");
}

TEST (ContainerModel, playsTheSubmodelWhoseBandHoldsTheSize)
{
    auto c = containerOf ({ 0.5, 1.0 });
    EXPECT_EQ (c.model->GetSlimmableSizeBreakpoints(), std::vector<double> { 0.5 });
    EXPECT_EQ (play (*c.model), 2.0f) << "the last submodel plays after loading";
    EXPECT_EQ (c.model->GetPrewarmSamples(), 2);

    c.model->Reset (44100.0, 256);
    EXPECT_EQ (c.probes[1]->resets, 1);
    EXPECT_EQ (c.probes[0]->resets, 0) << "only the playing submodel is prepared";

    c.model->SetSlimmableSize (0.2);
    EXPECT_EQ (c.probes[0]->resets, 1);
    EXPECT_EQ (c.probes[0]->lastRate, 44100.0);
    EXPECT_EQ (c.probes[0]->lastBlock, 256);
    EXPECT_EQ (play (*c.model), 1.0f);
    c.model->SetSlimmableSize (0.4);
    EXPECT_EQ (c.probes[0]->resets, 1) << "the same band changes nothing";

    const struct
    {
        double size;
        std::size_t index;
    } bands[] = { { -1.0, 0 }, { 0.0, 0 }, { 0.49, 0 }, { 0.5, 1 }, { 1.0, 1 }, { 7.5, 1 } };
    for (const auto& band : bands)
        EXPECT_EQ (c.model->_get_index_for_slimmable_size (band.size), band.index) << band.size;

    auto single = containerOf ({ 1.0 });
    EXPECT_TRUE (single.model->GetSlimmableSizeBreakpoints().empty());
    EXPECT_EQ (single.model->_get_index_for_slimmable_size (0.0), 0u);
}

TEST (ContainerModel, aSizeChosenBeforeAnyResetPreparesAtTheModelsRate)
{
    auto c = containerOf ({ 0.5, 1.0 }, 96000.0, { 96000.0, 96000.0 });
    c.model->SetSlimmableSize (0.0);
    EXPECT_EQ (c.probes[0]->lastRate, 96000.0);
    EXPECT_EQ (c.probes[0]->lastBlock, 0);
}

TEST (ContainerModel, thePrewarmSwitchReachesEverySubmodel)
{
    auto c = containerOf ({ 0.25, 0.5, 1.0 });
    c.model->SetPrewarmOnReset (false);
    EXPECT_FALSE (c.model->GetPrewarmOnReset());
    for (const auto* probe : c.probes)
        EXPECT_FALSE (probe->GetPrewarmOnReset());
}

// Sizes change on another thread while the audio thread plays; each switch lands between blocks.
TEST (ContainerModel, sizeChangesWhileAudioRunsSwitchBetweenBlocks)
{
    auto c = containerOf ({ 0.5, 1.0 });
    c.model->Reset (48000.0, 1);
    std::atomic<bool> done { false };
    std::thread configuring ([&] {
        for (int i = 0; i < 2000; ++i)
            c.model->SetSlimmableSize (i % 2 == 0 ? 0.1 : 0.9);
        done = true;
    });
    while (! done)
    {
        const float tag = play (*c.model);
        ASSERT_TRUE (tag == 1.0f || tag == 2.0f);
    }
    configuring.join();
}

TEST (ContainerModel, loadsEverySubmodelThroughTheModelRegistry)
{
    const auto linear = nam::testing::makeLinear ({}, 1);
    const auto lstm = nam::testing::makeLstm ({}, 2);
    auto fixture = nam::testing::makeContainer ({ { { 0.5, linear }, { 1.0, lstm } } });
    fixture.model["weights"] = { 1.0, 2.0 }; // ignored

    const auto dsp = nam::get_dsp (fixture.model);
    auto& container = dynamic_cast<ContainerModel&> (*dsp);
    EXPECT_EQ (container.GetPrewarmSamples(), 24000) << "the LSTM plays";
    EXPECT_DOUBLE_EQ (container.GetLoudness(), -18.0);
    EXPECT_EQ (container.GetSubmodel (0).GetExpectedSampleRate(), 48000.0);

    const std::string nonEmpty = "SlimmableContainer: 'submodels' must be a non-empty array";
    for (const json& submodels : { json::array(), json::object(), json (3) })
    {
        auto broken = fixture.model;
        broken["config"]["submodels"] = submodels;
        EXPECT_EQ (failureMessage ([&] { nam::get_dsp (broken); }), nonEmpty) << submodels.dump();
    }
    EXPECT_EQ (failureMessage ([] { nam::container::create_config (json::array(), 48000.0)->create ({}, 48000.0); }), nonEmpty);

    auto badSubmodel = fixture.model;
    badSubmodel["config"]["submodels"][0]["model"]["architecture"] = "Unknown";
    EXPECT_EQ (failureMessage ([&] { nam::get_dsp (badSubmodel); }), "No config parser registered for architecture: Unknown");
    auto noMaxValue = fixture.model;
    noMaxValue["config"]["submodels"][1].erase ("max_value");
    EXPECT_NE (failureMessage ([&] { nam::get_dsp (noMaxValue); }).find ("max_value"), std::string::npos);
}
