#include "EngineFixture.h"

#include "channels/ParameterWrite.h"
#include "cabir/IrLibrary.h"
#include "processor/ParameterDefaults.h"

using namespace kestruneamp;
using kestrune::testing::ConsoleProcessor;
namespace keys = channels::keys;

namespace
{
// Edition D's device, its "Voice" control offering both channels' values.
std::vector<kestrune::testing::TestDevice> voicedDevice() { return kestrune::testing::engineEditions()[2].devices(); }

int slotCount (ConsoleProcessor& processor)
{
    int count = 0;
    for (const auto& child : processor.node())
        count += child.hasType (keys::channel) ? 1 : 0;
    return count;
}
} // namespace

TEST (ChannelSwitch, aChannelLeftKeepsItsSettingsAndAChannelEnteredFirstTakesTheLineupsValues)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), voicedDevice());
    auto& engine = processor.engine();
    ASSERT_EQ (processor.active(), 1); // "SVT", the default channel
    EXPECT_EQ (processor.value ("preamp_sel1"), 1.0f);

    processor.set ("comp_threshold", -20.0f);
    processor.set ("delay_mix", 0.3f);
    processor.set ("reverb_mix", 55.0f);
    engine.selectChannel (0);

    EXPECT_EQ (processor.active(), 0);
    EXPECT_EQ (processor.value ("comp_threshold"), processor.defaultOf ("comp_threshold"));
    EXPECT_EQ (processor.value ("reverb_mix"), processor.defaultOf ("reverb_mix")); // "B15" names no reverb mix
    EXPECT_EQ (processor.value ("delay_mix"), 0.0f);
    EXPECT_EQ (processor.value ("preamp_sel1"), 0.0f); // "B15" among the "Voice" values
    EXPECT_EQ (processor.value ("walker_channel"), 0.0f);

    const auto left = processor.record (1);
    ASSERT_TRUE (left.isValid());
    EXPECT_EQ (static_cast<double> (left.getProperty ("comp_threshold")), -20.0);
    EXPECT_EQ (static_cast<int> (left.getProperty (keys::cabinetSlot)), channels::featuredCabinetIndex ("rock-03-8x10-stack"));
    EXPECT_FALSE (left.hasProperty (keys::played)); // only pairs note the channel played
    EXPECT_EQ (static_cast<int> (processor.node().getProperty (keys::cabinetSlot)), channels::featuredCabinetIndex ("rock-14-1x15-thump"));

    engine.selectChannel (1);
    EXPECT_EQ (processor.value ("comp_threshold"), -20.0f);
    EXPECT_FLOAT_EQ (processor.value ("delay_mix"), 0.3f);
    EXPECT_FLOAT_EQ (processor.value ("reverb_mix"), 55.0f);
    EXPECT_EQ (processor.value ("preamp_sel1"), 1.0f);
    EXPECT_EQ (static_cast<int> (processor.node().getProperty (keys::cabinetSlot)), channels::featuredCabinetIndex ("rock-03-8x10-stack"));
    EXPECT_EQ (slotCount (processor), 2);
}

TEST (ChannelSwitch, aHandEditedRecordIsReadWithoutOverflowingTheIntRange)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), voicedDevice());
    auto& engine = processor.engine();
    engine.selectChannel (0);
    auto left = processor.record (1);
    ASSERT_TRUE (left.isValid());
    left.setProperty (keys::index, "1", nullptr);          // a text is read as a number
    left.setProperty (keys::cabinetSlot, 1.0e12, nullptr); // beyond the int range: the last slot
    left.setProperty ("bright", "-2147483648", nullptr);   // the lowest int as text: on

    engine.selectChannel (1);
    EXPECT_EQ (processor.channels().currentCabinet(), static_cast<int> (processor.lineup().cabinetSlots.size()) - 1);
    EXPECT_TRUE (channels::Channels::switchOn (*processor, processor.lineup().stateTag, 1));
}

TEST (ChannelSwitch, theChannelSwitchesTravelWithTheirChannel)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), voicedDevice());
    auto& model = processor.channels();
    const auto& tag = processor.lineup().stateTag;

    model.setSwitch (0, true);
    model.setSwitch (3, true);
    processor.engine().selectChannel (0);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE (channels::Channels::switchOn (*processor, tag, k)) << k;
    model.setSwitch (1, true);

    processor.engine().selectChannel (1);
    EXPECT_TRUE (channels::Channels::switchOn (*processor, tag, 0));
    EXPECT_FALSE (channels::Channels::switchOn (*processor, tag, 1));
    EXPECT_TRUE (channels::Channels::switchOn (*processor, tag, 3));
    EXPECT_TRUE (static_cast<bool> (processor.record (0).getProperty ("bright")));
}

TEST (ChannelSwitch, theOtherChannelOfAPairKeepsThePairsSettingsAndTakesItsKnobs)
{
    ConsoleProcessor processor (kestrune::testing::quorProduct(), kestrune::testing::engineEditions()[0].devices());
    ASSERT_EQ (processor.active(), 0); // "SLOW"
    processor.set ("preamp_eq_lo_db", 7.0f);
    processor.set ("comp_threshold", -20.0f);
    processor.set ("octave", 0.4f);
    const auto device = processor.value ("preamp_device");

    processor.engine().selectChannel (1);

    EXPECT_EQ (processor.active(), 1);
    EXPECT_EQ (processor.value ("quor_channel"), 1.0f);
    const auto record = processor.record (0);
    ASSERT_TRUE (record.isValid());
    EXPECT_EQ (static_cast<double> (record.getProperty ("knob_1")), 7.0);
    EXPECT_TRUE (record.hasProperty ("knob_3"));  // the amp EQ's three knobs
    EXPECT_FALSE (record.hasProperty ("knob_4")); // no fourth knob: no property
    EXPECT_FALSE (record.hasProperty ("knob_6"));
    EXPECT_EQ (static_cast<int> (record.getProperty (keys::played)), 0);
    EXPECT_EQ (static_cast<double> (record.getProperty ("comp_threshold")), -20.0);

    // Nothing is restored within the pair.
    EXPECT_EQ (processor.value ("preamp_eq_lo_db"), 7.0f);
    EXPECT_EQ (processor.value ("comp_threshold"), -20.0f);
    EXPECT_FLOAT_EQ (processor.value ("octave"), 0.4f);
    EXPECT_EQ (processor.value ("preamp_device"), device);
}

TEST (ChannelSwitch, enteringAPairOnItsOtherChannelCarriesTheKnobsPlayedThere)
{
    ConsoleProcessor processor (kestrune::testing::twoDevicePairsProduct(), kestrune::testing::twoDevicePairsDevices());
    auto& engine = processor.engine();
    ASSERT_EQ (processor.active(), 0);
    ASSERT_EQ (processor.channels().toneParameter (0, 0), "preamp_meas1");
    ASSERT_EQ (processor.channels().toneParameter (1, 0), "preamp_meas2");

    processor.set ("preamp_meas1", 0.2f);
    engine.selectChannel (1); // within the pair: knob 0 carried from meas1 onto meas2
    EXPECT_FLOAT_EQ (processor.value ("preamp_meas2"), 0.2f);
    processor.set ("preamp_meas2", 0.9f);

    engine.selectChannel (2); // leaves pair 0 while channel 1 plays
    const auto record = processor.record (0);
    EXPECT_EQ (static_cast<int> (record.getProperty (keys::played)), 1);
    EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (record.getProperty ("knob_1"))), 0.9f);
    processor.set ("preamp_meas1", 0.7f);

    engine.selectChannel (0);
    // The remembered meas1 (0.2) would play; the knob last played on channel 1 is carried over.
    EXPECT_FLOAT_EQ (processor.value ("preamp_meas1"), 0.9f);
    EXPECT_EQ (processor.value ("preamp_meas2"), processor.defaultOf ("preamp_meas2")); // not channel 0's knob
}

TEST (ChannelSwitch, aSwitchThatCannotHappenLeavesTheStateAsItWas)
{
    struct Case
    {
        const char* what;
        std::vector<kestrune::testing::TestDevice> devices;
        int from, to;
    };
    const Case cases[] = {
        { "to the current channel", voicedDevice(), 1, 1 },
        { "above the last channel, from the last", voicedDevice(), 1, 7 },
        { "below the first channel, from the first", voicedDevice(), 0, -3 },
        { "to a channel whose device is missing", {}, 1, 0 },
    };

    for (const auto& c : cases)
    {
        ConsoleProcessor processor (kestrune::testing::cindralProduct(), c.devices);
        processor.channels().setProperty (keys::active, c.from);
        processor.set ("comp_threshold", -12.0f);
        const auto before = processor->parameters().copyState();

        processor.channels().switchTo (c.to);
        EXPECT_TRUE (processor->parameters().copyState().isEquivalentTo (before)) << c.what;
    }
}

TEST (ChannelSwitch, aValueAChannelDoesNotNameIsTheParametersDefault)
{
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), voicedDevice());
    const auto& model = processor.channels();
    processor.set ("delay_div", 2.0f);
    processor.set ("cab_hpf_on", 0.0f);

    EXPECT_EQ (model.channelValue (0, "reverb_mix"), processor.defaultOf ("reverb_mix"));
    EXPECT_EQ (model.channelValue (1, "delay_div"), processor.defaultOf ("delay_div"));
    EXPECT_EQ (model.channelValue (1, "cab_hpf_on"), processor.defaultOf ("cab_hpf_on"));
    EXPECT_EQ (model.channelValue (0, "reverb_type"), 3.0f); // "Plate"
    EXPECT_EQ (model.channelValue (0, "preamp_sel1"), 0.0f);
    EXPECT_EQ (model.channelValue (9, "preamp_sel1"), 1.0f); // clamped to "SVT"
    EXPECT_EQ (model.channelValue (0, "no_such_parameter"), 0.0f);
}

TEST (ChannelSwitch, aChannelEnteredFirstSetsEachMeasuredKnobToItsOwnSectionsPosition)
{
    // Edition D's device with three measured knobs, each at its own default step of ten.
    auto tone = nlohmann::json::array();
    for (const auto& [name, step] : { std::pair { "Bass", "2" }, std::pair { "Middle", "7" }, std::pair { "Treble", "4" } })
    {
        auto section = kestrune::testing::channels::knob (name);
        section["default"] = step;
        tone.push_back (section);
    }
    ConsoleProcessor processor (kestrune::testing::cindralProduct(), kestrune::testing::channels::devicesFor (cindral::lineup(), tone));
    ASSERT_EQ (processor.active(), 1);
    for (const auto* id : { "preamp_meas1", "preamp_meas2", "preamp_meas3" })
        processor.set (id, 0.95f);

    processor.engine().selectChannel (0);
    EXPECT_FLOAT_EQ (processor.value ("preamp_meas1"), 0.2f);
    EXPECT_FLOAT_EQ (processor.value ("preamp_meas2"), 0.7f);
    EXPECT_FLOAT_EQ (processor.value ("preamp_meas3"), 0.4f);
}

TEST (ChannelSwitch, aPairedChannelTakesItsPairsValuesAndItsOwnDevicesPositions)
{
    ConsoleProcessor processor (kestrune::testing::twoDevicePairsProduct(), kestrune::testing::twoDevicePairsDevices());
    const auto& model = processor.channels();

    EXPECT_EQ (model.channelValue (3, "reverb_type"), 1.0f); // "Room", from channel 2
    EXPECT_FLOAT_EQ (model.channelValue (1, "amp_blend_wet"), 0.5f);
    EXPECT_FLOAT_EQ (model.channelValue (3, "delay_mix"), 0.2f);
    EXPECT_FLOAT_EQ (model.channelValue (0, "preamp_meas1"), 0.5f); // alpha's knob at its default step 5 of 10
}

TEST (ChannelSwitch, aFirstRunStartsOnTheFirstChannelFromTheDefaultThatPlaysTheSelectedDevice)
{
    ConsoleProcessor processor (kestrune::testing::twoDevicePairsProduct(), kestrune::testing::twoDevicePairsDevices());
    const auto& devices = processor->capturedBlock().devices();
    auto indexOf = [&devices] (const char* id) {
        for (int i = 0; i < devices.size(); ++i)
            if (devices.getReference (i).id == id)
                return i;
        return -1;
    };

    struct Case
    {
        const char* device; // null: the default device
        int start;
    };
    const Case cases[] = {
        { nullptr, 0 },   // the default channel
        { "delta", 3 },   // only the last channel plays it
        { "gamma", 2 },   // the first from the default
        { "missing", 0 }, // a device no channel plays
    };

    for (const auto& c : cases)
    {
        auto state = processor->parameters().state;
        state.removeChild (processor.node(), nullptr);
        const auto* parameter = processor->parameter ("preamp_device");
        const float index = c.device == nullptr ? parameter->convertFrom0to1 (params::resetValue (*parameter, processor->defaultDeviceIndex()))
                                                : static_cast<float> (c.device == juce::String ("missing") ? devices.size() : indexOf (c.device));
        processor.set ("preamp_device", index);

        EXPECT_TRUE (processor.channels().createState()) << (c.device ? c.device : "default");
        EXPECT_EQ (processor.active(), c.start) << (c.device ? c.device : "default");
    }

    const auto before = processor->parameters().copyState();
    EXPECT_FALSE (processor.channels().createState());
    EXPECT_TRUE (processor->parameters().copyState().isEquivalentTo (before));
}

namespace
{
// Edition C's line-up with its cabinet taken from the listed impulse-response files.
const channels::Lineup& fileModeChannels()
{
    static const auto lineup = [] {
        auto result = fathomel::lineup();
        result.cabinetSlotsOnly = false;
        return result;
    }();
    return lineup;
}

// Two impulse responses of their own content in the user's "Bass IRs" folder; removed at the end.
struct UserIrs
{
    UserIrs()
    {
        for (const auto& [name, tap] : { std::pair { "one.wav", 3 }, std::pair { "two.wav", 9 } })
        {
            std::vector<float> samples (48, 0.0f);
            samples[0] = 0.5f;
            samples[static_cast<size_t> (tap)] = 0.25f;
            const auto bytes = kestrune::testing::wavBytes (samples, { 24, false, 1, 48000.0 });
            folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
        }
    }
    ~UserIrs() { folder.deleteRecursively(); }

    juce::File folder = device::IrLibrary::userFolder ("Bass IRs");
};
} // namespace

TEST (ChannelSwitch, aChannelOfFileModeComesBackWithItsImpulseResponse)
{
    const UserIrs irs;
    ConsoleProcessor processor (kestrune::testing::withChannelEngine<editions::marluneBass, fileModeChannels>(),
                                kestrune::testing::engineEditions()[1].devices());
    auto& model = processor.channels();
    ASSERT_EQ (model.irFiles.size(), 2);
    EXPECT_EQ (model.userIrName(), "one"); // no factory file of the default's name: the first entry

    ASSERT_TRUE (processor->loadUserIrFile (irs.folder.getChildFile ("two.wav")));
    processor.engine().selectChannel (2);
    EXPECT_EQ (processor.record (1).getProperty (keys::cabinet).toString(), "two");
    EXPECT_FALSE (processor.record (1).hasProperty (keys::cabinetSlot)); // drawn mode only
    EXPECT_EQ (model.userIrName(), "one");                               // a first visit: the first entry again

    processor.engine().selectChannel (1);
    EXPECT_EQ (model.userIrName(), "two");
}
