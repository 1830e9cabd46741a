#include "TestDevices.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/MainLayout.h"
#include "processor/ParameterDefaults.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using device::ControlView;
using device::RigUnitView;
using device::SectionView;
using kestrune::testing::deviceAt;
using kestrune::testing::ScopedDevices;

namespace
{
RigUnitView neuralUnit (std::vector<SectionView> sections, std::vector<ControlView> controls = {})
{
    RigUnitView unit;
    unit.kind = RigUnitView::neuralCapture;
    unit.sections = std::move (sections);
    unit.controls = std::move (controls);
    return unit;
}

SectionView numbered (int sweep, const char* defaultSetting, const char* reference = "")
{
    SectionView s;
    s.sweep = sweep;
    s.defaultSetting = defaultSetting;
    s.reference = reference;
    return s;
}

SectionView named (std::vector<const char*> names, const char* defaultSetting)
{
    SectionView s;
    s.defaultSetting = defaultSetting;
    for (const auto* name : names)
        s.positions.push_back ({ name, false });
    return s;
}

// A layout made into a parameter state, so that its parameters can be read.
class LayoutProbe : public juce::AudioProcessor
{
public:
    explicit LayoutProbe (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "state", std::move (layout)) {}

    float value (const char* id) const
    {
        auto* parameter = state.getParameter (id);
        return parameter->getNormalisableRange().convertFrom0to1 (parameter->getDefaultValue());
    }

    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};
} // namespace

TEST (DevicePositions, readTheFirstSixSectionsOfTheFirstNeuralUnit)
{
    const struct { SectionView section; float position; } cases[] {
        { numbered (10, " 7 "), 0.7f },
        { numbered (10, "", "12"), 1.0f },          // the reference, clamped
        { numbered (10, "7a"), 0.5f },
        { numbered (10, "-3"), 0.5f },
        { numbered (10, ""), 0.5f },
        { numbered (10, "1234567"), 0.5f },
        { named ({ "Low", "Mid", "High" }, "Mid"), 0.5f },
        { named ({ "Low", "Mid", "High" }, "High"), 1.0f },
        { named ({ "Low", "Mid", "High" }, "high"), 0.5f },
        { named ({ "Only" }, "Only"), 0.0f },
        { named ({ "A", "B", "A" }, "A"), 1.0f },   // the last equal name counts
    };

    for (const auto& c : cases)
    {
        const auto positions = params::positionDefault ({ neuralUnit ({ c.section }) });
        EXPECT_FLOAT_EQ (positions.positions[0], c.position) << c.section.defaultSetting << "/" << c.section.reference;
    }

    RigUnitView other;
    other.kind = 2;
    other.sections = { numbered (10, "0") };
    const auto eight = std::vector<SectionView> (8, numbered (10, "2"));
    const auto three = std::vector<SectionView> (3, numbered (10, "2"));

    EXPECT_EQ (params::positionDefault ({}).positions, params::DevicePositions().positions);
    EXPECT_EQ (params::positionDefault ({ other }).positions, params::DevicePositions().positions);
    EXPECT_EQ (params::positionDefault ({ other, neuralUnit (eight) }).positions, (std::array<float, 6> { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f }));
    EXPECT_EQ (params::positionDefault ({ neuralUnit (three) }).positions, (std::array<float, 6> { 0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f }));
}

TEST (DevicePositions, selectorsFollowTheFirstTwoSelectorControlsAndSkipGainKnobs)
{
    const ControlView gain { 1, { "1", "2", "3" }, "2" };
    const ControlView channel { 0, { "Clean", "Drive" }, "Drive" };
    const ControlView boost { 2, { "on", "off" }, "off" };
    const ControlView topology { 3, { "A", "B", "C" }, "C" };
    const ControlView single { 0, { "Only" }, "Only" };

    const auto positions = params::positionDefault ({ neuralUnit ({}, { gain, single, channel, boost, topology }) });
    EXPECT_EQ (positions.selectors, (std::array<std::int32_t, 2> { 1, 1 }));

    const auto topologyFirst = params::positionDefault ({ neuralUnit ({}, { topology, gain }) });
    EXPECT_EQ (topologyFirst.selectors, (std::array<std::int32_t, 2> { 2, 0 }));
}

TEST (ResetValue, fiveParametersResetToFixedValuesAndTheOthersToTheirDefaults)
{
    AmpProcessor processor (quor::product()); // its reverb mix starts at 0
    auto reset = [&processor] (const char* id, int device = 0)
    {
        return params::resetValue (*processor.parameters.getParameter (id), device);
    };

    EXPECT_FLOAT_EQ (reset ("reverb_mix"), 0.3f);
    EXPECT_FLOAT_EQ (reset ("preamp_device", 5), 5.0f / 127.0f);
    EXPECT_FLOAT_EQ (reset ("preamp_device", 500), 1.0f);
    EXPECT_FLOAT_EQ (reset ("stereo_mode"), 0.0f);
    EXPECT_FLOAT_EQ (reset ("reverb_type"), 3.0f / 5.0f);
    EXPECT_FLOAT_EQ (reset ("delay_mix"), 0.0f);
    EXPECT_FLOAT_EQ (reset ("gate_threshold"), (-50.0f + 80.0f) / 70.0f);
    EXPECT_FLOAT_EQ (reset ("amp_blend_wet"), 0.8f);
}

TEST (ResetValue, bandIdsSpellTheAmpEqBands)
{
    EXPECT_EQ (params::eqBandDbId (0), "preamp_eq_b1_db");
    EXPECT_EQ (params::eqBandHzId (1), "preamp_eq_b2_hz");
    EXPECT_EQ (params::eqBandQId (2), "preamp_eq_b3_q");
}

TEST (MainLayout, theDefaultDeviceIsThePreferredOneElseTheNamedOneElseTheFirst)
{
    auto layoutWith = [] (std::optional<juce::String> preferred, bool bassChain)
    {
        LayoutOptions options;
        options.defaultDevice = std::move (preferred);
        options.bassChain = bassChain;
        return std::make_unique<LayoutProbe> (params::mainLayout ("Probe", options));
    };

    {
        ScopedDevices none ({});
        const auto probe = layoutWith (std::nullopt, true);
        EXPECT_EQ (probe->value ("preamp_device"), 0.0f);
        EXPECT_FLOAT_EQ (probe->value ("preamp_meas1"), 0.5f);
        EXPECT_EQ (probe->value ("preamp_sel1"), 0.0f);
    }

    ScopedDevices five ({ deviceAt ("Zero", "zero", "0"), deviceAt ("One", "one", "1"), deviceAt ("Two", "two", "2"),
                          deviceAt ("Three", "three", "3"), deviceAt ("Soldano X88-IR Crunch", "soldano", "4") });

    const struct { std::optional<juce::String> preferred; bool bass; float device; float position; } cases[] {
        { std::nullopt, true, 4, 0.4f },
        { juce::String ("two"), true, 2, 0.2f },
        { juce::String ("two"), false, 2, 0.4f },      // other chains keep the named device's positions
        { juce::String ("missing"), true, 4, 0.4f },
    };

    for (const auto& c : cases)
    {
        const auto probe = layoutWith (c.preferred, c.bass);
        EXPECT_EQ (probe->value ("preamp_device"), c.device);
        EXPECT_FLOAT_EQ (probe->value ("preamp_meas1"), c.position);
    }
}

TEST (MainLayout, aDeviceWithoutModelIsNamedByItsAliasAndTheReverbTypeFallsBackToTheFirst)
{
    ScopedDevices devices ({ deviceAt ("Other", "other", "0"), deviceAt ("", "soldano", "6", "Soldano X88-IR Crunch") });

    LayoutOptions options;
    options.reverbType = "Cathedral";
    options.delayOn = false;
    options.reverbOn = false;
    LayoutProbe probe (params::mainLayout ("Probe", options));

    EXPECT_EQ (probe.value ("preamp_device"), 1.0f);
    EXPECT_FLOAT_EQ (probe.value ("preamp_meas1"), 0.6f);
    EXPECT_EQ (probe.value ("reverb_type"), 0.0f);
    EXPECT_EQ (probe.value ("delay_on"), 0.0f);
    EXPECT_EQ (probe.value ("reverb_on"), 0.0f);
    EXPECT_EQ (probe.state.getParameter ("delay_sync")->getDefaultValue(), 1.0f);
}

TEST (Editions, editionAStartsTheBassLowPassOnForADeviceWithMeasuredTone)
{
    auto measured = deviceAt ("Measured", "measured", "1");
    auto section = named ({ "Flat", "Scooped" }, "Flat");
    section.positions[1].measured = true;
    measured.chain[0].sections.push_back (section);

    ScopedDevices devices ({ measured });
    AmpProcessor processor (ampProduct());
    EXPECT_EQ (processor.parameters.getParameter ("bass_lpf_on")->getDefaultValue(), 1.0f);
}

TEST (Editions, editionDStartsOnItsOwnDeviceWhenItIsInstalled)
{
    ScopedDevices devices ({ deviceAt ("Other", "other", "0"), deviceAt ("SGT DI", "sgt-di-19a4", "3") });
    AmpProcessor processor (cindral::product());

    EXPECT_EQ (processor.getName(), "CindralBass");
    EXPECT_EQ (processor.parameters.getParameter ("preamp_device")->getDefaultValue(), 1.0f / 127.0f);
    EXPECT_NE (processor.raw.rawBlockOn[BlockRow::tuner], nullptr);
}
