#include "TestDevices.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "capture/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "processor/ParameterDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestruneamp;
using kestrune::testing::rawValue;
using kestrune::testing::runTimerStep;
using kestrune::testing::ScopedDevices;
using kestrune::testing::setParameter;
using kestrune::testing::TestDevice;

namespace
{
// Devices A (setting 2) and B (setting 7) alone, and the family "Duo" of two channels X and Y
// (X's id the power-amp channel's), on a processor that plays A.
struct Library
{
    const Product& product = kestrune::testing::freshProduct ("ChannelMemory");
    ScopedDevices devices { product.name,
                            { { .folder = "A", .rigId = "id-a", .setting = "2" },
                              { .folder = "B", .rigId = "id-b", .setting = "7" },
                              { .folder = "Duo X", .rigId = "id-x", .family = "Duo" },
                              { .folder = "Duo Y", .rigId = "ir-x-ch2-poweramp-67e9", .family = "Duo" } } };
    AmpProcessor processor { product };

    Library()
    {
        processor.stopTimer();
        setParameter (processor, "preamp_device", static_cast<float> (index ("id-a")));
        processor.capturedBlock().select (index ("id-a"));
        runTimerStep (processor);
    }

    int index (const char* id) const
    {
        const auto& list = processor.capturedBlock().devices();
        for (int i = 0; i < list.size(); ++i)
            if (list.getReference (i).id == id)
                return i;
        return -1;
    }

    juce::ValueTree channels() const { return processor.parameters().state.getChildWithName ("AmpChannels"); }
    juce::ValueTree channel (const char* id) const { return channelChild (channels(), id, false); }
    const device::DeviceLibrary::Item& duo() const
    {
        tree = device::DeviceLibrary::buildFolders (processor.capturedBlock().devices());
        return *findMenuItem (tree, index ("id-x"));
    }

    mutable device::DeviceLibrary::Tree tree;
};

const juce::String eqBass = params::eqBandDbId (0);
} // namespace

TEST (ChannelMemory, leavingADeviceTheFirstTimeStoresEveryChannelParameterUnderTurnOne)
{
    Library library;
    auto& processor = library.processor;
    ASSERT_FALSE (library.channels().isValid());

    ASSERT_TRUE (selectDeviceChannel (processor, library.index ("id-b")));

    EXPECT_EQ (static_cast<int> (library.channels().getProperty ("turn")), 1);
    ASSERT_EQ (library.channels().getNumChildren(), 1);
    const auto a = library.channel ("id-a");
    EXPECT_EQ (static_cast<int> (a.getProperty ("turn")), 1);
    const auto ids = channelParameterIds (processor);
    EXPECT_TRUE (ids.contains (eqBass));
    EXPECT_EQ (ids[0], "preamp_gain");
    EXPECT_EQ (ids[10], "preamp_sel2");
    for (const auto& id : ids)
        EXPECT_TRUE (a.hasProperty (id)) << id;
    EXPECT_EQ (a.getNumProperties(), ids.size() + 2);
    EXPECT_EQ (currentDeviceIndex (processor), library.index ("id-b"));
    EXPECT_EQ (processor.capturedBlock().selectedIndex(), library.index ("id-b"));
}

TEST (ChannelMemory, comingBackToADeviceRestoresWhatItHadWhenLeft)
{
    Library library;
    auto& processor = library.processor;
    const std::pair<const char*, float> onA[] = { { "preamp_gain", 6.0f }, { "preamp_smooth", 0.0f }, { "preamp_boost", 1.0f }, { "preamp_meas1", 0.9f }, { "preamp_meas3", 0.25f }, { "preamp_sel1", 1.0f } };
    for (const auto& [id, value] : onA)
        setParameter (processor, id, value);
    setParameter (processor, eqBass.toRawUTF8(), 4.5f);
    std::vector<float> leftWith;
    for (const auto& [id, value] : onA)
        leftWith.push_back (rawValue (processor, id));
    const float bassOnA = rawValue (processor, eqBass.toRawUTF8());

    ASSERT_TRUE (selectDeviceChannel (processor, library.index ("id-b")));
    for (const auto& [id, value] : onA)
        setParameter (processor, id, 0.0f);
    setParameter (processor, eqBass.toRawUTF8(), -3.0f);
    ASSERT_TRUE (selectDeviceChannel (processor, library.index ("id-a")));

    for (size_t i = 0; i < std::size (onA); ++i)
        EXPECT_FLOAT_EQ (rawValue (processor, onA[i].first), leftWith[i]) << onA[i].first;
    EXPECT_FLOAT_EQ (rawValue (processor, eqBass.toRawUTF8()), bassOnA);
    EXPECT_EQ (static_cast<int> (library.channel ("id-a").getProperty ("turn")), 1);
    EXPECT_EQ (static_cast<int> (library.channel ("id-b").getProperty ("turn")), 2);
    EXPECT_EQ (static_cast<int> (library.channels().getProperty ("turn")), 2);
}

TEST (ChannelMemory, aDeviceNeverLeftGetsItsDefaultPositionsAndNoBoostButKeepsGainAndEq)
{
    Library library;
    auto& processor = library.processor;
    setParameter (processor, "preamp_gain", 5.0f);
    setParameter (processor, "preamp_boost", 1.0f);
    setParameter (processor, "preamp_meas1", 0.9f);
    setParameter (processor, eqBass.toRawUTF8(), 2.0f);
    const float gain = rawValue (processor, "preamp_gain");
    const float bass = rawValue (processor, eqBass.toRawUTF8());

    ASSERT_TRUE (selectDeviceChannel (processor, library.index ("id-b")));

    EXPECT_NEAR (rawValue (processor, "preamp_meas1"), 0.7f, 1e-6f);
    EXPECT_EQ (rawValue (processor, "preamp_boost"), 0.0f);
    EXPECT_EQ (rawValue (processor, "preamp_gain"), gain);
    EXPECT_EQ (rawValue (processor, eqBass.toRawUTF8()), bass);
}

TEST (ChannelMemory, theCurrentDeviceOrOneOutsideTheListChangesNothing)
{
    Library library;
    auto& processor = library.processor;
    const auto steps = processor.workspace().activeHistory().undoSteps.size();
    for (const int device : { library.index ("id-a"), -1, 4, 99 })
        EXPECT_FALSE (selectDeviceChannel (processor, device)) << device;
    EXPECT_FALSE (library.channels().isValid());
    EXPECT_EQ (processor.workspace().activeHistory().undoSteps.size(), steps);
}

TEST (ChannelMemory, aFamilyReopensOnItsLastLeftChannelElseOnItsFirstOrPowerAmpChannel)
{
    Library library;
    auto& processor = library.processor;
    const int x = library.index ("id-x"), y = library.index ("ir-x-ch2-poweramp-67e9");
    ASSERT_EQ (library.duo().devices.size(), 2);
    EXPECT_EQ (rememberedChannel (processor, library.duo()), y); // never used: the power-amp channel

    device::DeviceLibrary::Item plain { "Plain", { x, 99 }, { "X", "gone" } };
    EXPECT_EQ (rememberedChannel (processor, plain), x); // never used: the first device in the list
    EXPECT_EQ (rememberedChannel (processor, device::DeviceLibrary::Item {}), -1);

    ASSERT_TRUE (selectDeviceChannel (processor, y));
    ASSERT_TRUE (selectDeviceChannel (processor, x));
    ASSERT_TRUE (selectDeviceChannel (processor, library.index ("id-b")));
    EXPECT_EQ (rememberedChannel (processor, library.duo()), x); // left last
}

TEST (ChannelMemory, theMemorySurvivesASaveAndRestoreAndSkipsValuesThatAreNotNumbers)
{
    Library library;
    auto& processor = library.processor;
    setParameter (processor, "preamp_gain", 6.0f);
    const float gainOnA = rawValue (processor, "preamp_gain");
    ASSERT_TRUE (selectDeviceChannel (processor, library.index ("id-b")));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    AmpProcessor restored { library.product };
    restored.stopTimer();
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    for (int tick = 0; tick < 3; ++tick)
        runTimerStep (restored);
    auto channels = restored.parameters().state.getChildWithName ("AmpChannels");
    ASSERT_TRUE (channels.isValid());
    auto a = channelChild (channels, "id-a", false);
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (static_cast<int> (a.getProperty ("turn")), 1);

    a.setProperty ("preamp_smooth", "soft", nullptr);
    a.setProperty ("preamp_boost", std::numeric_limits<double>::quiet_NaN(), nullptr);
    setParameter (restored, "preamp_gain", 1.0f);
    setParameter (restored, "preamp_boost", 1.0f);
    const float smooth = rawValue (restored, "preamp_smooth");
    ASSERT_TRUE (selectDeviceChannel (restored, library.index ("id-a")));
    EXPECT_FLOAT_EQ (rawValue (restored, "preamp_gain"), gainOnA);
    EXPECT_EQ (rawValue (restored, "preamp_smooth"), smooth);
    EXPECT_EQ (rawValue (restored, "preamp_boost"), 1.0f);
}

TEST (ChannelMemory, setParameterValueWritesOneGestureOnlyForARealMove)
{
    Library library;
    auto& processor = library.processor;
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        int begun = 0, values = 0;
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { begun += starting ? 1 : 0; }
    } gestures;
    auto* gain = processor.parameter ("preamp_gain");
    gain->addListener (&gestures);
    const float now = rawValue (processor, "preamp_gain");

    setParameterValue (processor, "preamp_gain", now);
    setParameterValue (processor, "preamp_gain", std::numeric_limits<float>::infinity());
    setParameterValue (processor, "no_such_parameter", 1.0f);
    EXPECT_EQ (gestures.begun + gestures.values, 0);

    setParameterValue (processor, "preamp_gain", now + 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.values, 1);
    EXPECT_FLOAT_EQ (rawValue (processor, "preamp_gain"), now + 1.0f);
    gain->removeListener (&gestures);
}

TEST (ChannelMemory, theCurrentDeviceIndexAndItsMenuItem)
{
    Library library;
    auto& processor = library.processor;
    auto* device = processor.parameter ("preamp_device");
    // The parameter's range reaches past the list: a number one past the last device, or far past
    // it, plays the first.
    const auto count = static_cast<float> (processor.capturedBlock().devices().size());
    const std::pair<float, int> cases[] = { { 1.0f, 1 }, { 3.0f, 3 }, { count, 0 }, { 40.0f, 0 } };
    for (const auto& [value, expected] : cases)
    {
        device->setValueNotifyingHost (device->convertTo0to1 (value));
        EXPECT_EQ (currentDeviceIndex (processor), expected) << value;
    }

    using Folder = device::DeviceLibrary::Folder;
    std::vector<Folder> folders { { "One", { { "a", { 0 }, { "a" } } }, { { "Inner", { { "b", { 1, 2 }, { "b", "c" } } }, {} } } },
                                  { "Two", { { "c", { 2 }, { "c" } } }, {} } };
    EXPECT_EQ (findItem (folders, 2)->title, "b"); // depth first: the inner folder before the next one
    EXPECT_EQ (findItem (folders, 0)->title, "a");
    EXPECT_EQ (findItem (folders, 7), nullptr);
}
