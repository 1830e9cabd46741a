#include "ChannelFixtures.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "channels/LineupNode.h"
#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing::channels;
using kestrune::testing::rawValue;
using kestrune::testing::TestDevice;

namespace
{
juce::StringArray namesOf (const std::vector<channels::Channels::Section>& sections)
{
    juce::StringArray names;
    for (const auto& section : sections)
        names.add (juce::String (section.name));
    return names;
}
} // namespace

TEST (Channels, aDevicesSectionsBecomeKnobsSwitchesAndAFrequencySelectorUnderTheirParameters)
{
    const struct
    {
        const char* name;
        Json tone;
        int sections;
        juce::StringArray tones;     // toneNames
        juce::StringArray toneIds;   // toneParameter 0 .. 6
        juce::String fixedId;        // fixedControlParameter
        juce::StringArray switchIds; // switchParameter 0, 1
        std::array<int, 3> bands;    // toneIndex of bass, middle, treble
    } cases[] {
        { "four sections",
          { knob ("Bass"), frequencySelector ("Freq", { 220, 450, 800 }), knob (" Middle ", 450.0, "Freq"), bandSwitch ("Bright") },
          4,
          { "Bass", "Middle" },
          { "preamp_meas1", "preamp_meas3" },
          "preamp_meas2",
          { "preamp_meas4" },
          { 0, 1, -1 } },
        { "seven sections",
          { knob ("K1"), knob ("K2"), knob ("Mid"), knob ("K4"), knob ("K5"), knob ("treble"), knob ("K7") },
          6,
          { "K1", "K2", "Mid", "K4", "K5", "treble" },
          { "preamp_meas1", "preamp_meas2", "preamp_meas3", "preamp_meas4", "preamp_meas5", "preamp_meas6" },
          "",
          {},
          { -1, 2, 5 } },
        { "switches only", { bandSwitch ("Deep"), bandSwitch ("Bright") }, 2, {}, {}, "", { "preamp_meas1", "preamp_meas2" }, { -1, -1, -1 } },
        { "no sections", Json::array(), 0, { "Bass", "Middle", "Treble" }, { "preamp_eq_lo_db", "preamp_eq_b1_db", "preamp_eq_hi_db" }, "", {}, { 0, 1, 2 } },
    };

    for (const auto& edition : consoleEditions())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (edition.name) + ", " + c.name);
            ChannelRig rig (edition.product, edition.lineup, devicesFor (edition.lineup, c.tone));
            auto& model = rig.model;

            for (int channel = 0; channel < static_cast<int> (edition.lineup.channels.size()); ++channel)
            {
                EXPECT_EQ (static_cast<int> (model.deviceSections (channel).size()), c.sections);
                EXPECT_EQ (model.toneNames (channel), c.tones);
                for (int k = -1; k < 7; ++k)
                    EXPECT_EQ (model.toneParameter (channel, k), k >= 0 && k < c.toneIds.size() ? c.toneIds[k] : juce::String()) << k;
                EXPECT_EQ (model.fixedControlParameter (channel), c.fixedId);
                for (int i = -1; i < 3; ++i)
                    EXPECT_EQ (model.switchParameter (channel, i), i >= 0 && i < c.switchIds.size() ? c.switchIds[i] : juce::String()) << i;
                for (int band = 0; band < 3; ++band)
                    EXPECT_EQ (model.toneIndex (channel, band), c.bands[static_cast<size_t> (band)]) << band;
            }
        }
    }
}

TEST (Channels, theFourSectionDevicesRolesAndSectionCopies)
{
    const auto& lineup = cindral::lineup();
    ChannelRig rig (editions::cindralBass(), lineup,
                    devicesFor (lineup, { knob ("Bass"), frequencySelector ("Freq", { 220, 450, 800 }), knob ("Middle", 450.0, "Freq"), bandSwitch ("Bright") }));
    auto& model = rig.model;

    const auto roles = model.sectionRoles (model.deviceSections (1));
    EXPECT_EQ (roles.knobs, (std::vector<int> { 0, 2 }));
    EXPECT_EQ (roles.fixed, 1);
    EXPECT_EQ (roles.switches, (std::vector<int> { 3 }));

    EXPECT_EQ (namesOf (model.knobControls (1)), (juce::StringArray { "Bass", "Middle" }));
    channels::Channels::Section section;
    ASSERT_TRUE (model.fixedControl (1, section));
    EXPECT_EQ (section.name, "Freq");
    EXPECT_EQ (section.positions.size(), 3u);
    ASSERT_TRUE (model.switchControl (1, 0, section));
    EXPECT_EQ (section.name, "Bright");
    EXPECT_FALSE (model.switchControl (1, 1, section));
    EXPECT_EQ (section.name, "Bright");

    // A second section naming fixed frequencies has no role.
    auto sections = model.deviceSections (1);
    sections.push_back (sections[1]);
    EXPECT_EQ (model.sectionRoles (sections).fixed, 1);
    EXPECT_EQ (model.sectionRoles (sections).knobs.size(), 2u);
    EXPECT_TRUE (model.sectionRoles (sections).switches == std::vector<int> { 3 });
}

TEST (Channels, aChannelWhoseDeviceIsMissingHasNoSectionsNoSettingsAndSetsNothing)
{
    const auto& lineup = cindral::lineup();
    ChannelRig rig (editions::cindralBass(), lineup, { { .folder = "Other", .rigId = "other", .tone = { knob ("Drive") } } });
    auto& model = rig.model;

    EXPECT_TRUE (model.deviceSections (1).empty());
    EXPECT_TRUE (model.deviceCaptures (1).empty());
    EXPECT_EQ (model.toneNames (1), (juce::StringArray { "Bass", "Middle", "Treble" }));

    ChangeCounter counter (rig.processor);
    model.applySelectors (1);
    EXPECT_TRUE (counter.changed.isEmpty()) << counter.changed.joinIntoString (", ");
}

TEST (Channels, outsideTheBassChainEverySectionIsAKnobAndThereAreNoSwitches)
{
    const auto& product = kestrune::testing::freshProduct ("Guitar", 2);
    const auto& lineup = cindral::lineup();
    ChannelRig rig (product, lineup, devicesFor (lineup, { bandSwitch (" Bright "), frequencySelector ("Freq", { 220, 450, 800 }), knob ("Mid", 450.0, "Freq") }));
    auto& model = rig.model;

    EXPECT_EQ (model.toneNames (0), (juce::StringArray { "Bright", "Freq", "Mid" }));
    EXPECT_EQ (model.sectionRoles (model.deviceSections (0)).knobs, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (model.toneParameter (0, 2), "preamp_meas3");
    EXPECT_EQ (model.toneParameter (0, 3), "");
    EXPECT_EQ (model.toneParameter (0, -1), "");
    EXPECT_EQ (model.fixedControlParameter (0), "");
    EXPECT_EQ (model.switchParameter (0, 0), "");
    EXPECT_EQ (model.knobControls (0).size(), 3u);
    channels::Channels::Section section;
    EXPECT_FALSE (model.fixedControl (0, section));
    EXPECT_FALSE (model.switchControl (0, 0, section));
    EXPECT_EQ (model.toneIndex (0, 1), 2);
}

TEST (Channels, aChannelsSelectorSettingComesFromTheChannelOrTheControlsDefault)
{
    const auto& lineup = cindral::lineup();
    const struct
    {
        const char* name;
        std::vector<Json> controls;
        int channel;
        std::vector<std::tuple<juce::String, int, bool>> settings; // control, valueIndex, fromChannel
        float sel1, sel2;                                          // after applySelectors
    } cases[] {
        { "the second channel", { control ("Voice", { "B15", "SVT" }) }, 1, { { "Voice", 1, true } }, 1.0f, 0.0f },
        { "the first channel", { control ("Voice", { "B15", "SVT" }) }, 0, { { "Voice", 0, true } }, 0.0f, 0.0f },
        { "a value the control lacks", { control ("Voice", { "B15", "Flip" }) }, 1, { { "Voice", 0, true } }, 0.0f, 0.0f },
        { "three controls",
          { control ("Bright", { "off", "on" }, "boost"), control ("Voice", { "SVT", "B15" }), control ("Mode", { "a", "b", "c" }) },
          0,
          { { "Bright", 0, false }, { "Voice", 1, true } },
          0.0f,
          1.0f },
        { "single values and the stepped dial",
          { control ("Pad", { "on" }), control ("Drive", { "1", "2", "3" }, "gain"), control ("Voice", { "B15", "SVT" }) },
          1,
          { { "Voice", 1, true } },
          1.0f,
          0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestDevice device { .folder = "SGT DI", .rigId = "sgt-di-19a4" };
        device.controls = c.controls;
        ChannelRig rig (editions::cindralBass(), lineup, { device });

        const auto settings = rig.model.deviceCaptures (c.channel);
        ASSERT_EQ (settings.size(), c.settings.size());
        for (size_t i = 0; i < settings.size(); ++i)
        {
            EXPECT_EQ (settings[i].selector, static_cast<int> (i));
            EXPECT_EQ (settings[i].control, std::get<0> (c.settings[i]));
            EXPECT_EQ (settings[i].valueIndex, std::get<1> (c.settings[i]));
            EXPECT_EQ (settings[i].fromChannel, std::get<2> (c.settings[i]));
        }

        rig.model.applySelectors (c.channel);
        EXPECT_EQ (rawValue (rig.processor, "preamp_sel1"), c.sel1);
        EXPECT_EQ (rawValue (rig.processor, "preamp_sel2"), c.sel2);
    }
}

TEST (Channels, aChannelThatFixesItsBlendSetsItAndOnlyThatChannel)
{
    const auto& lineup = fathomel::lineup();
    ChannelRig rig (editions::marluneBass(), lineup, devicesFor (lineup));
    kestrune::testing::setParameter (rig.processor, "amp_blend_wet", 0.3f);

    rig.model.applySelectors (1); // DIRT: a blend, not fixed
    EXPECT_FLOAT_EQ (rawValue (rig.processor, "amp_blend_wet"), 0.3f);

    rig.model.applySelectors (0); // CLEAN: fixed at 1
    EXPECT_FLOAT_EQ (rawValue (rig.processor, "amp_blend_wet"), 1.0f);

    // Already there: the host is told of nothing.
    ChangeCounter counter (rig.processor);
    rig.model.applySelectors (0);
    EXPECT_TRUE (counter.changed.isEmpty());
}

TEST (Channels, syncingSelectsTheChannelsDeviceOnlyWhenAnotherIsSelected)
{
    for (const auto& edition : consoleEditions())
    {
        SCOPED_TRACE (edition.name);
        auto devices = devicesFor (edition.lineup);
        devices.insert (devices.begin(), { .folder = "0 Other", .rigId = "other" });
        ChannelRig rig (edition.product, edition.lineup, devices);
        auto& processor = rig.processor;
        const int current = channels::currentChannel (processor, edition.lineup);
        const auto& wanted = edition.lineup.channels[static_cast<size_t> (current)].device;

        int index = -1;
        for (int i = 0; i < processor.capturedBlock().devices().size(); ++i)
            if (processor.capturedBlock().devices()[i].id == wanted)
                index = i;
        ASSERT_GT (index, 0);

        // Another device selected and remembered: the channel's device comes back, and the
        // selection remembers it at once.
        kestrune::testing::setParameter (processor, "preamp_device", 0.0f);
        kestrune::testing::runTimerStep (processor);
        ASSERT_EQ (processor.parameters().state.getProperty ("preamp_device_dev").toString(), "0 Other");
        {
            ChangeCounter counter (processor);
            rig.model.syncProcessor();
            EXPECT_EQ (counter.changed[0], "preamp_device") << counter.changed.joinIntoString (", ");
            EXPECT_EQ (rawValue (processor, "preamp_device"), static_cast<float> (index));
            EXPECT_EQ (processor.capturedBlock().selectedIndex(), index);
            EXPECT_EQ (processor.parameters().state.getProperty ("preamp_device_dev").toString(), wanted);
        }

        // The device already selected: no write, and nothing for the device selection to remember.
        processor.parameters().state.setProperty ("preamp_device_dev", "marker", nullptr);
        ChangeCounter counter (processor);
        rig.model.syncProcessor();
        EXPECT_TRUE (counter.changed.isEmpty()) << counter.changed.joinIntoString (", ");
        EXPECT_EQ (processor.parameters().state.getProperty ("preamp_device_dev").toString(), "marker");
    }
}
