#include "BareProcessor.h"
#include "TestDevices.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/MainLayout.h"
#include "processor/ParameterDefaults.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::ScopedDevices;
using kestrune::testing::TestDevice;
using wendmark::rigplayer::Control;
using wendmark::rigplayer::RigUnit;
using wendmark::rigplayer::Section;

namespace
{
RigUnit neuralUnit (std::vector<Section> sections, std::vector<Control> controls = {})
{
    RigUnit unit;
    unit.kind = RigUnit::nam;
    unit.tone = std::move (sections);
    unit.captures.controls = std::move (controls);
    return unit;
}

Section numbered (int sweep, const char* defaultSetting, const char* reference = "")
{
    Section s;
    s.sweep = sweep;
    s.default_ = defaultSetting;
    s.reference = reference;
    return s;
}

Section named (std::vector<const char*> names, const char* defaultSetting)
{
    Section s;
    s.default_ = defaultSetting;
    for (const auto* name : names)
        s.positions.emplace_back().value = name;
    return s;
}

Control control (int role, std::vector<std::string> values)
{
    Control c;
    c.name = "Control";
    c.role = role;
    c.values = std::move (values);
    return c;
}

// A layout made into a parameter state, so that its parameters can be read.
class LayoutProbe : public kestrune::testing::BareProcessor
{
public:
    explicit LayoutProbe (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "state", std::move (layout)) {}

    float value (const char* id) const
    {
        auto* parameter = state.getParameter (id);
        return parameter->getNormalisableRange().convertFrom0to1 (parameter->getDefaultValue());
    }

    juce::AudioProcessorValueTreeState state;
};
} // namespace

TEST (DevicePositions, readTheFirstSixSectionsOfTheFirstNeuralUnit)
{
    const struct
    {
        Section section;
        float position;
    } cases[] {
        { numbered (10, " 7 "), 0.7f },
        { numbered (10, "", "12"), 1.0f }, // the reference, clamped
        { numbered (10, "7a"), 0.5f },
        { numbered (10, "-3"), 0.5f },
        { numbered (10, ""), 0.5f },
        { numbered (10, "1234567"), 0.5f },
        { named ({ "Low", "Mid", "High" }, "Mid"), 0.5f },
        { named ({ "Low", "Mid", "High" }, "High"), 1.0f },
        { named ({ "Low", "Mid", "High" }, "high"), 0.5f },
        { named ({ "Only" }, "Only"), 0.0f },
        { named ({ "A", "B", "A" }, "A"), 1.0f }, // the last equal name counts
    };

    for (const auto& c : cases)
    {
        const auto positions = params::positionDefault ({ neuralUnit ({ c.section }) });
        EXPECT_FLOAT_EQ (positions.positions[0], c.position) << c.section.default_ << "/" << c.section.reference;
    }

    RigUnit other;
    other.kind = RigUnit::eq;
    other.tone = { numbered (10, "0") };
    const auto eight = std::vector<Section> (8, numbered (10, "2"));
    const auto three = std::vector<Section> (3, numbered (10, "2"));

    EXPECT_EQ (params::positionDefault ({}).positions, params::DevicePositions().positions);
    EXPECT_EQ (params::positionDefault ({ other }).positions, params::DevicePositions().positions);
    EXPECT_EQ (params::positionDefault ({ other, neuralUnit (eight) }).positions, (std::array<float, 6> { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f }));
    EXPECT_EQ (params::positionDefault ({ neuralUnit (three) }).positions, (std::array<float, 6> { 0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f }));
}

TEST (DevicePositions, selectorsFollowTheFirstTwoSelectorControlsAndSkipGainKnobs)
{
    const auto gain = control (Control::gain, { "1", "2", "3" });
    const auto channel = control (Control::channel, { "Clean", "Drive" }); // starts on its first value
    const auto boost = control (Control::boost, { "on", "off" });          // starts on its off value
    const auto topology = control (Control::topology, { "A", "B", "C" });
    const auto single = control (Control::channel, { "Only" });

    const auto positions = params::positionDefault ({ neuralUnit ({}, { gain, single, boost, channel, topology }) });
    EXPECT_EQ (positions.selectors, (std::array<std::int32_t, 2> { 1, 0 }));

    const auto repeated = params::positionDefault ({ neuralUnit ({}, { control (Control::boost, { "off", "on", "off" }), gain }) });
    EXPECT_EQ (repeated.selectors, (std::array<std::int32_t, 2> { 2, 0 })); // the last equal value counts
}

TEST (ResetValue, fiveParametersResetToFixedValuesAndTheOthersToTheirDefaults)
{
    AmpProcessor processor (editions::quorvaleBass()); // its reverb mix starts at 0
    auto reset = [&processor] (const char* id, int device = 0) {
        return params::resetValue (*processor.parameters().getParameter (id), device);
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
    auto layoutWith = [] (std::optional<juce::String> preferred, bool bassChain) {
        LayoutOptions options;
        options.defaultDevice = std::move (preferred);
        options.bassChain = bassChain;
        return std::make_unique<LayoutProbe> (params::mainLayout ("Probe", options));
    };

    {
        ScopedDevices none ("Probe", {});
        const auto probe = layoutWith (std::nullopt, true);
        EXPECT_EQ (probe->value ("preamp_device"), 0.0f);
        EXPECT_FLOAT_EQ (probe->value ("preamp_meas1"), 0.5f);
        EXPECT_EQ (probe->value ("preamp_sel1"), 0.0f);
    }

    ScopedDevices five ("Probe", { { "1 Zero", "zero", "0" }, { "2 One", "one", "1" }, { "3 Two", "two", "2" }, { "4 Three", "three", "3" }, { "Soldano X88-IR Crunch", "soldano", "4" } });

    const struct
    {
        std::optional<juce::String> preferred;
        bool bass;
        float device;
        float position;
    } cases[] {
        { std::nullopt, true, 4, 0.4f },
        { juce::String ("two"), true, 2, 0.2f },
        { juce::String ("two"), false, 2, 0.4f }, // other chains keep the named device's positions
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
    // A folder name that starts with "." leaves the device without a name of its own.
    ScopedDevices devices ("Probe", { { "Other", "other", "0" }, { ".soldano", "soldano", "6", "Soldano X88-IR Crunch" } });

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
    ScopedDevices devices (editions::kestruneBass().name, { { "Measured", "measured", "1", "", true } });
    AmpProcessor processor (editions::kestruneBass());
    EXPECT_EQ (processor.parameters().getParameter ("bass_lpf_on")->getDefaultValue(), 1.0f);
}

TEST (Editions, editionDStartsOnItsOwnDeviceWhenItIsInstalled)
{
    ScopedDevices devices (editions::cindralBass().name, { { "Other", "other", "0" }, { "SGT DI", "sgt-di-19a4", "3" } });
    AmpProcessor processor (editions::cindralBass());

    EXPECT_EQ (processor.getName(), "CindralBass");
    EXPECT_EQ (processor.parameters().getParameter ("preamp_device")->getDefaultValue(), 1.0f / 127.0f);
    EXPECT_NE (processor.rawParameters().rawBlockOn[BlockRow::tuner], nullptr);
}
