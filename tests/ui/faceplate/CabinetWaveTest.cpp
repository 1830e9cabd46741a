#include "CabinetFixture.h"
#include "MenuCatcher.h"

#include <gtest/gtest.h>

using kestrune::testing::CabinetFixture;
namespace kt = kestrune::testing;

namespace
{
// 48 kHz frames of a response of the length in ms.
int framesOf (double ms) { return static_cast<int> (std::lround (ms * 48.0)); }

float plainValue (kestruneamp::AmpProcessor& processor, const char* id)
{
    auto* parameter = processor.parameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void setPlainValue (kestruneamp::AmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The block showing a user response of the length, its parameter callbacks delivered.
struct WaveScene
{
    explicit WaveScene (double ms)
    {
        const auto file = f.addUserFile ("r.wav", framesOf (ms));
        EXPECT_TRUE (f.processor->loadUserIrFile (file));
        f.open();
        f.block->tick();
    }

    void set (const char* id, float value)
    {
        setPlainValue (*f.processor, id, value);
        kt::drainMessages();
    }

    CabinetFixture f;
};
} // namespace

TEST (CabinetWave, aTrimOfTheChoiceSettlesOnAMenuLengthWithinOneMillisecond)
{
    struct Case
    {
        double length;
        float trim;
        double kept;
    };
    const Case cases[] = { { 996.0, 0.1f, 100.0 }, { 989.0, 0.1f, 98.9 }, { 1000.0, 0.5f, 500.0 } };
    for (const auto& c : cases)
    {
        WaveScene scene (c.length);
        auto& block = *scene.f.block;
        EXPECT_NEAR (block.wave().lengthMs, c.length, 0.05);
        scene.set ("cab_trim", c.trim);
        EXPECT_EQ (block.trimModeNow(), 0);
        scene.set ("cab_trim_on", 1.0f);
        EXPECT_EQ (block.trimModeNow(), 1) << c.length;
        EXPECT_NEAR (block.trimLengthMs(), c.kept, 1.0e-3) << c.length;
        EXPECT_TRUE (block.wave().trimOn);
        EXPECT_FALSE (block.wave().manualTrim);

        scene.set ("cab_trim_on", 0.0f);
        EXPECT_EQ (block.trimModeNow(), 0);
    }
}

TEST (CabinetWave, switchingTheTrimOnFramesTwiceTheKeptLength)
{
    const std::pair<float, double> cases[] = { { 0.5f, 0.0 }, { 0.005f, 20.0 }, { 0.2f, 400.0 } };
    for (const auto& [trim, window] : cases)
    {
        WaveScene scene (1000.0);
        scene.set ("cab_trim", trim);
        scene.set ("cab_trim_on", 1.0f);
        EXPECT_NEAR (scene.f.block->wave().targetWindowMs, window, 1.0e-3) << trim;
    }
}

TEST (CabinetWave, theTrimMenuOffersTheLengthsTheResponseHolds)
{
    WaveScene scene (40.0);
    kt::MenuCatcher menus;
    auto& block = *scene.f.block;
    block.showTrimMenu();
    ASSERT_EQ (menus.shown.size(), 1u);
    const std::vector<std::string> expected { "ON #1056964609 ticked",
                                              "---",
                                              "[TRIM]",
                                              "OFF #1 ticked",
                                              "MANUAL #7",
                                              "---",
                                              "25 MS #2",
                                              "50 MS - DRY #3 disabled",
                                              "100 MS #4 disabled",
                                              "200 MS - WET #5 disabled",
                                              "500 MS #6 disabled",
                                              "---",
                                              "\xc3\x98 INVERT PHASE #10" };
    EXPECT_EQ (kt::menuLines (menus.last().menu), expected);

    // "25 MS": a fixed trim of 25 ms, written as the fraction of the response.
    menus.last().choose (2);
    kt::drainMessages();
    EXPECT_EQ (block.trimModeNow(), 1);
    EXPECT_DOUBLE_EQ (block.trimLengthMs(), 25.0);
    EXPECT_NEAR (plainValue (*scene.f.processor, "cab_trim"), 25.0f / 40.0f, 1.0e-3f);
    EXPECT_EQ (plainValue (*scene.f.processor, "cab_trim_on"), 1.0f);
    EXPECT_EQ (block.trimCaption().text(), "TRIM 25");

    block.showTrimMenu();
    menus.last().choose (7);
    kt::drainMessages();
    EXPECT_EQ (block.trimModeNow(), 2);
    EXPECT_TRUE (block.wave().manualTrim);
    EXPECT_EQ (block.trimCaption().text(), "TRIM MAN");

    block.showTrimMenu();
    menus.last().choose (10);
    kt::drainMessages();
    EXPECT_EQ (plainValue (*scene.f.processor, "cab_phase"), 1.0f);

    block.showTrimMenu();
    menus.last().choose (1);
    kt::drainMessages();
    EXPECT_EQ (block.trimModeNow(), 0);
    EXPECT_EQ (plainValue (*scene.f.processor, "cab_trim_on"), 0.0f);
    EXPECT_EQ (block.trimCaption().text(), "TRIM OFF");

    // An answer after the block is gone does nothing.
    block.showTrimMenu();
    scene.f.block.reset();
    menus.last().choose (2);
}

TEST (CabinetWave, theViewsEditsWriteTheCabinetParameters)
{
    WaveScene scene (1000.0);
    auto& view = scene.f.block->wave();
    scene.set ("cab_hpf_slope", 4.0f);
    EXPECT_EQ (view.hpfSlope, 48);

    view.onHighPassSlopeStep (1); // already the steepest
    view.onLowPassSlopeStep (-1);
    view.onHighPassMoved (true, 240.0f);
    view.onTrimMoved (0.25f);
    kt::drainMessages();
    EXPECT_EQ (plainValue (*scene.f.processor, "cab_hpf_slope"), 4.0f);
    EXPECT_EQ (plainValue (*scene.f.processor, "cab_lpf_slope"), 0.0f);
    EXPECT_EQ (view.lpfSlope, 6);
    EXPECT_FLOAT_EQ (plainValue (*scene.f.processor, "cab_hpf_hz"), 240.0f);
    EXPECT_FLOAT_EQ (view.hpfHz, 240.0f);
    EXPECT_NEAR (view.trimFraction, 0.25f, 1.0e-3f);
    EXPECT_EQ (view.hpfLowest, 0.0f);
    EXPECT_EQ (view.lpfLowest, 1200.0f);
}

TEST (CabinetWave, aDropImportsAndSelectsTheFirstNewFile)
{
    CabinetFixture f;
    f.addUserFile ("Cab.wav", 100);
    auto& block = f.open();
    const auto outside = juce::File (juce::String (f.home.root().string())).getChildFile ("drops");
    const auto write = [&outside] (const char* name, int length) {
        auto file = outside.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (kt::shortWav (length).getData(), kt::shortWav (length).getSize());
        return file;
    };

    EXPECT_FALSE (block.isInterestedInFileDrag ({ outside.getChildFile ("notes.txt").getFullPathName() }));
    const auto lower = write ("cab.wav", 120); // differs only in case from the file already there
    EXPECT_TRUE (block.isInterestedInFileDrag ({ "/nowhere/x.wav", lower.getFullPathName() }));

    block.fileDragEnter ({ lower.getFullPathName() }, 1, 1);
    EXPECT_TRUE (block.isDragHovered());
    block.filesDropped ({ lower.getFullPathName() }, 1, 1);
    EXPECT_FALSE (block.isDragHovered());
    EXPECT_EQ (f.processor->currentCabIr().from, "cab.wav");

    const auto same = write ("Cab.wav", 140);
    block.filesDropped ({ same.getFullPathName() }, 1, 1);
    EXPECT_EQ (f.processor->currentCabIr().from, "Cab 2.wav");
    EXPECT_EQ (block.userFiles().size(), 3);

    // Nothing importable: nothing selected.
    block.filesDropped ({ outside.getChildFile ("notes.txt").getFullPathName() }, 1, 1);
    EXPECT_EQ (f.processor->currentCabIr().from, "Cab 2.wav");
}
