#include "FaceplateTestProcessor.h"
#include "GestureRecorder.h"
#include "SyntheticInput.h"
#include "WidgetEvents.h"
#include "faceplate/DriveBlock.h"
#include "faceplate/FaceplateView.h"
#include "processor/ParameterFactory.h"

#include <gtest/gtest.h>

using kestrune::testing::setPlain;
using kestruneamp::LevelColumns;
using kestruneamp::LevelReadout;

namespace
{
// A guitar chain with the drive block: the bass edition's parameters and the drive's.
void (*editionParameters) (const kestruneamp::Product&, kestruneamp::params::Layout&) = nullptr;

void withDrive (const kestruneamp::Product& product, kestruneamp::params::Layout& layout)
{
    editionParameters (product, layout);
    kestruneamp::params::addFloat (layout, "drive_gain", "Drive", 0.0f, 10.0f, 0.01f, 1.0f, 5.0f);
    kestruneamp::params::addFloat (layout, "drive_tone", "Tone", 0.0f, 10.0f, 0.01f, 1.0f, 5.0f);
    kestruneamp::params::addFloat (layout, "drive_volume", "Volume", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f);
    kestruneamp::params::addBool (layout, "drive_on", "Drive On", true);
    kestruneamp::params::addBool (layout, "drive_present", "Drive Present", true);
}

const kestruneamp::Product& drivenProduct()
{
    static const kestruneamp::Product product = [] {
        auto record = kestrune::testing::chainProduct (2);
        record.guitarDrive = true;
        editionParameters = record.addParameters;
        record.addParameters = withDrive;
        return record;
    }();
    return product;
}

struct DrivePanel
{
    DrivePanel() { view.setSize (1130, 588); }

    float volume() const
    {
        auto* p = processor.parameter ("drive_volume");
        return p->convertFrom0to1 (p->getValue());
    }

    kestruneamp::AmpProcessor processor { drivenProduct() };
    kestruneamp::FaceplateView view { processor };
    kestruneamp::DriveBlock& block = *view.driveBlock();
};
} // namespace

TEST (DriveBlock, onlyAGuitarChainWithTheDriveFlagBuildsIt)
{
    kestrune::testing::LaidOutFaceplate bass;
    EXPECT_EQ (bass.view.driveBlock(), nullptr);
    DrivePanel d;
    ASSERT_NE (d.view.driveBlock(), nullptr);
    EXPECT_EQ (d.block.getTitle(), "DRIVE");
    EXPECT_EQ (d.block.selector.items.size(), 1u);
    EXPECT_EQ (d.block.selector.items[0].label, "TS");
    EXPECT_EQ (d.block.gain.textForValue (5.0), "5.0");
}

TEST (LevelColumns, peaksReadInDbRiseAtOnceAndFallTwentyDbASecond)
{
    DrivePanel d;
    auto& meters = d.processor.renderChain().published().meters;
    auto& columns = d.block.columns;
    meters.driveInputPeak = 1.0f;
    meters.driveOutputPeak = 0.0f;
    columns.timerCallback();
    EXPECT_FLOAT_EQ (columns.inputDb, 0.0f);
    EXPECT_FLOAT_EQ (columns.outputDb, -48.0f);
    EXPECT_EQ (meters.driveInputPeak.load(), -1.0f) << "taken by exchanging -1 in";
    for (int tick = 0; tick < 30; ++tick)
        columns.timerCallback(); // nothing new: -1 reads as -48
    EXPECT_NEAR (columns.inputDb, -20.0f, 1e-3f);
    EXPECT_TRUE (columns.tooltipAt (5).startsWith ("IN, what comes into the pedal: -20.0 dBFS peak."));
    EXPECT_TRUE (columns.tooltipAt (15).startsWith ("OUT, what the pedal hands the amp: silence. The amp's trained window here: "));
}

TEST (LevelColumns, theTrainedWindowMovesWithTheAmpInputOffset)
{
    DrivePanel d;
    auto& columns = d.block.columns;
    EXPECT_EQ (columns.trainedWindow(), juce::Range<float> (-18.0f, -6.0f));
    EXPECT_TRUE (columns.tooltipAt (15).contains ("window here: -18 to -6 dBFS.\nVOLUME 0 dB: drag"));
    d.processor.renderChain().setBoostDb (6.0f);
    EXPECT_EQ (columns.trainedWindow(), juce::Range<float> (-24.0f, -12.0f));
}

TEST (LevelColumns, theOrangeHandDragsScrollsAndResetsOnlyOnItsSide)
{
    DrivePanel d;
    auto& columns = d.block.columns;
    columns.setBounds (0, 0, 26, 100);
    EXPECT_FLOAT_EQ (columns.pixelsPerUnit(), 90.0f / 24.0f);

    kestrune::testing::GestureRecorder recorder (d.processor);
    kestrune::testing::pressDragRelease (columns, { 5.0f, 50.0f }, { 5.0f, 40.0f });
    EXPECT_TRUE (recorder.events.empty()) << "the IN column takes no edits";
    kestrune::testing::pressDragRelease (columns, { 15.0f, 50.0f }, { 15.0f, 40.0f });
    EXPECT_NEAR (d.volume(), 10.0f / (90.0f / 24.0f), 0.006f);
    EXPECT_EQ (recorder.events.front(), "begin drive_volume");
    EXPECT_EQ (recorder.events.back(), "end drive_volume");

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.1f;
    columns.mouseWheelMove (kestrune::testing::mouseEventAt (columns, { 15.0f, 50.0f }), wheel);
    EXPECT_NEAR (d.volume(), 10.0f / (90.0f / 24.0f) - 0.5f, 0.006f);
    columns.mouseDoubleClick (kestrune::testing::mouseEventAt (columns, { 15.0f, 50.0f }, {}, 2));
    EXPECT_FLOAT_EQ (d.volume(), 0.0f);
}

TEST (LevelReadout, showsOneDecimalWithASignAndReadsACommaAsThePoint)
{
    const std::pair<float, const char*> cases[] { { 0.0f, "+0.0 dB" }, { 0.02f, "+0.0 dB" }, { 0.08f, "+0.1 dB" }, { -0.06f, "-0.1 dB" }, { 12.0f, "+12.0 dB" }, { -0.04f, "+0.0 dB" } };
    for (const auto& [db, text] : cases)
        EXPECT_EQ (LevelReadout::volumeText (db), text) << db;

    DrivePanel d;
    d.block.readout.setText ("3,5", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (d.volume(), 3.5f);
    d.block.readout.setText ("loud", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (d.volume(), 3.5f);
    d.block.readout.setText ("+30 dB", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (d.volume(), 12.0f);
}
