#include "TestDevices.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockLayout.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::rawValue;
using kestrune::testing::runTimerStep;
using kestrune::testing::ScopedDevices;
using kestrune::testing::setParameter;
using kestrune::testing::TestDevice;

namespace
{
std::vector<TestDevice> devicesNamed (std::initializer_list<const char*> names)
{
    std::vector<TestDevice> devices;
    for (const auto* name : names)
        devices.push_back ({ name, std::string ("id-") + name });
    return devices;
}

// A processor on devices A, B, C, D, F and G that plays D (index 3), as the captured block's
// selection sync leaves it after the user picked it.
struct PlayingD
{
    const Product& product = kestrune::testing::freshProduct ("Rescan");
    ScopedDevices devices { product.name, devicesNamed ({ "A", "B", "C", "D", "F", "G" }) };
    AmpProcessor processor { product };

    PlayingD()
    {
        processor.stopTimer();
        setParameter (processor, "preamp_device", 3.0f);
        processor.capturedBlock().select (3);
        for (int tick = 0; tick < 20; ++tick)
            runTimerStep (processor); // the pick and its remembered key settle into one step
    }
};
} // namespace

TEST (DeviceSelection, theSelectedDeviceIsRememberedByItsKey)
{
    PlayingD playing;
    auto& processor = playing.processor;
    EXPECT_EQ (processor.capturedBlock().devices().size(), 6);
    EXPECT_EQ (processor.workspace().activeHistory().undoSteps.size(), 1u);
    EXPECT_EQ (processor.capturedBlock().selectedId(), "D");
    EXPECT_EQ (processor.parameters().state.getProperty ("preamp_device_dev").toString(), "D");
}

TEST (DeviceSelection, aRescanFollowsTheSelectedDeviceToItsNewPlaceInOneSilentChange)
{
    PlayingD playing;
    auto& processor = playing.processor;
    const auto steps = processor.workspace().activeHistory().undoSteps.size();

    playing.devices.add ({ "B1", "b1" });
    playing.devices.add ({ "B2", "b2" });
    processor.rescanDevices();

    EXPECT_EQ (processor.capturedBlock().selectedIndex(), 5);
    EXPECT_EQ (processor.capturedBlock().selectedId(), "D");
    EXPECT_EQ (rawValue (processor, "preamp_device"), 5.0f);
    for (int tick = 0; tick < 13; ++tick)
        runTimerStep (processor);
    EXPECT_EQ (processor.workspace().activeHistory().undoSteps.size(), steps);
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 0);
}

TEST (DeviceSelection, aDeviceThatIsGoneLeavesTheSelectionAtTheParametersIndex)
{
    PlayingD playing;
    auto& processor = playing.processor;

    playing.devices.remove ("D");
    processor.rescanDevices();
    EXPECT_EQ (processor.capturedBlock().selectedIndex(), 3);
    EXPECT_EQ (processor.capturedBlock().selectedId(), "F");
    EXPECT_EQ (rawValue (processor, "preamp_device"), 3.0f);
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 0); // the remembered "D" is in no list
}

TEST (DeviceSelection, aRememberedDeviceOtherThanTheSelectedOneIsRestored)
{
    PlayingD playing;
    auto& processor = playing.processor;

    processor.parameters().state.setProperty ("preamp_device_dev", "G", nullptr);
    processor.rescanDevices();
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 150);
}

TEST (DeviceSelection, aDeviceBeyondTheParametersRangeIsSelectedWithoutMovingIt)
{
    std::vector<TestDevice> many;
    for (int i = 0; i < 130; ++i)
        many.push_back ({ juce::String (i).paddedLeft ('0', 3).toStdString(), "id" + std::to_string (i) });

    const auto& product = kestrune::testing::freshProduct ("Many");
    ScopedDevices devices (product.name, many);
    AmpProcessor processor (product);
    processor.stopTimer();
    processor.capturedBlock().select (129);

    devices.add ({ "000a", "new" });
    processor.rescanDevices();
    EXPECT_EQ (processor.capturedBlock().selectedIndex(), 130);
    EXPECT_EQ (processor.capturedBlock().selectedId(), "129");
    EXPECT_EQ (rawValue (processor, "preamp_device"), 0.0f);
}

TEST (DeviceSelection, withoutDevicesNothingIsSelectedAndNothingMoves)
{
    const auto& product = kestrune::testing::freshProduct ("Empty");
    AmpProcessor processor (product);
    processor.stopTimer();
    setParameter (processor, "preamp_device", 4.0f);

    processor.rescanDevices();
    EXPECT_TRUE (processor.capturedBlock().devices().isEmpty());
    EXPECT_TRUE (processor.capturedBlock().selectedId().isEmpty());
    EXPECT_EQ (rawValue (processor, "preamp_device"), 4.0f);
    EXPECT_FALSE (processor.parameters().state.hasProperty ("preamp_device_dev"));
}

TEST (DrawnCab, onlyAnEditionWithADefaultCabinetDrawsOne)
{
    for (const auto* edition : { &editions::quorvaleBass(), &editions::marluneBass(), &editions::cindralBass() })
    {
        AmpProcessor processor (*edition);
        auto state = processor.parameters().copyState();
        EXPECT_FALSE (processor.selectDrawnCab (state)) << edition->name;
        EXPECT_FALSE (state.hasProperty ("cab_ir_from"));
    }

    AmpProcessor processor (editions::kestruneBass());
    juce::ValueTree other ("Workspace");
    EXPECT_FALSE (processor.selectDrawnCab (other));
}

TEST (CabIrProperties, aUserFileIsNamedByItsNameAndItsPathFromTheUserFolder)
{
    AmpProcessor processor (editions::kestruneBass());
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Bass IRs");
    juce::ValueTree state ("state");

    processor.setCabIrProperties (state, folder.getChildFile ("sub/kick.wav"), folder, "abc-3");
    EXPECT_EQ (state.getPropertyName (0).toString(), "cab_ir_name");
    EXPECT_EQ (state.getProperty ("cab_ir_name").toString(), "kick");
    EXPECT_EQ (state.getProperty ("cab_ir_from").toString(), "sub/kick.wav");
    EXPECT_EQ (state.getProperty ("cab_ir_user").toString(), "abc-3");

    processor.setCabIrProperties (state, folder.getSiblingFile ("snare.aif"), folder, "def-4");
    EXPECT_EQ (state.getProperty ("cab_ir_from").toString(), "../snare.aif");
}

TEST (EnvelopeFilterSettings, theAmountKnobFadesTheEffectInThenRaisesItsSensitivity)
{
    AmpProcessor processor (editions::kestruneBass());
    setParameter (processor, "filter_on", 1.0f);
    setParameter (processor, "filter_present", 1.0f);

    const struct
    {
        float amount;
        float sensitivityDb;
        float mix;
    } cases[] {
        { 0.0f, -6.0f, 0.0f },
        { 0.25f, 0.0f, 0.5f },
        { 0.75f, 12.0f, 1.0f },
        { 1.0f, 18.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        setParameter (processor, "filter", c.amount);
        const auto s = processor.envelopeFilterSettings ({});
        EXPECT_FLOAT_EQ (s.sensitivityDb, c.sensitivityDb) << c.amount;
        EXPECT_FLOAT_EQ (s.mix, c.mix) << c.amount;
    }

    setParameter (processor, "filter_on", 0.0f);
    const auto off = processor.envelopeFilterSettings ({});
    EXPECT_FLOAT_EQ (off.sensitivityDb, -6.0f);
    EXPECT_FLOAT_EQ (off.mix, 0.0f);

    // A knob that is not a number keeps the base's sensitivity and amount, unless the block is
    // off, which puts the knob at 0.
    processor.parameters().getRawParameterValue ("filter")->store (std::numeric_limits<float>::quiet_NaN());
    EnvelopeFilter::Settings base;
    base.sensitivityDb = 2.0f;
    base.mix = 0.3f;
    EXPECT_FLOAT_EQ (processor.envelopeFilterSettings (base).sensitivityDb, -6.0f);
    EXPECT_FLOAT_EQ (processor.envelopeFilterSettings (base).mix, 0.0f);

    setParameter (processor, "filter_on", 1.0f);
    EXPECT_FLOAT_EQ (processor.envelopeFilterSettings (base).sensitivityDb, 2.0f);
    EXPECT_FLOAT_EQ (processor.envelopeFilterSettings (base).mix, 0.3f);
}

TEST (EnvelopeFilterSettings, theRangeAndSwitchesComeFromTheirParameters)
{
    AmpProcessor processor (editions::kestruneBass());
    auto& range = *processor.parameters().getRawParameterValue ("filter_range");

    const struct
    {
        float range;
        float low;
        float high;
    } cases[] {
        { 1.6f, 300.0f, 6000.0f },
        { -1.0f, 100.0f, 1500.0f },
        { 7.0f, 300.0f, 6000.0f },
        { 1.0f, 150.0f, 3000.0f },
    };
    for (const auto& c : cases)
    {
        range.store (c.range);
        const auto s = processor.envelopeFilterSettings ({});
        EXPECT_FLOAT_EQ (s.rangeLowHz, c.low) << c.range;
        EXPECT_FLOAT_EQ (s.rangeHighHz, c.high) << c.range;
    }

    setParameter (processor, "filter_mode", 1.0f);
    setParameter (processor, "filter_direction", 1.0f);
    setParameter (processor, "filter_keep_lows", 0.0f);
    setParameter (processor, "filter_release_ms", 300.0f);
    const auto s = processor.envelopeFilterSettings ({});
    EXPECT_EQ (s.bandpass, 1);
    EXPECT_EQ (s.down, 1);
    EXPECT_EQ (s.keepLows, 0.0f);
    EXPECT_FLOAT_EQ (s.releaseMs, 300.0f);
    EXPECT_FLOAT_EQ (s.attackMs, 3.0f);

    // A product without the envelope filter hands the record back unchanged.
    auto guitar = kestrune::testing::freshProduct ("NoFilter", 2);
    guitar.addParameters = [] (const Product&, params::Layout& layout) { params::addBlockParameters (layout, {}); };
    AmpProcessor withoutFilter (guitar);
    EnvelopeFilter::Settings base;
    base.releaseMs = 999.0f;
    EXPECT_EQ (withoutFilter.envelopeFilterSettings (base).releaseMs, 999.0f);
}
