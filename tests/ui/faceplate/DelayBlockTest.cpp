#include "FaceplateTestProcessor.h"
#include "MenuCatcher.h"
#include "TempoHead.h"
#include "MessageLoop.h"
#include "SyntheticInput.h"
#include "faceplate/DelayBlock.h"

#include <gtest/gtest.h>

#include <memory>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;
using kestrune::testing::TempoHead;
using kestruneamp::DelayBlock;

namespace
{
struct DelayPanel
{
    explicit DelayPanel (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        processor = std::make_unique<kestruneamp::AmpProcessor> (chainProduct (1));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->setPlayHead (&head);
        block = std::make_unique<DelayBlock> (*processor);
        block->clock = [this] { return now; };
        block->setBounds (0, 0, 300, 200);
    }
    ~DelayPanel()
    {
        block.reset();
        processor->setPlayHead (nullptr);
    }

    float plain (const char* id) const
    {
        auto* p = processor->parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    void tapAt (double ms)
    {
        now = ms;
        block->handleTap();
    }
    void hostAt (double bpm)
    {
        head.bpm = bpm;
        processor->renderChain().refreshDelayTempo();
    }
    std::size_t undoSteps()
    {
        processor->workspace().flushPending();
        return processor->workspace().activeHistory().undoSteps.size();
    }

    TempoHead head;
    double now = 0.0;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<DelayBlock> block;
};
} // namespace

TEST (DelayBlock, tapsSetTheTempoFromTheMeanOfTheLastFourIntervals)
{
    const struct
    {
        std::vector<double> taps;
        float bpm; // 0: unchanged from 100
    } cases[] {
        { { 0, 500 }, 120.0f },
        { { 0, 250 }, 240.0f },
        { { 0, 2000 }, 40.0f },  // 30 BPM, clamped
        { { 0, 2001 }, 100.0f }, // a new sequence: nothing set
        { { 0, 2001, 2501 }, 120.0f },
        // Six taps: intervals 1000, 1000, 500, 500, 500, 500; the last four average 500.
        { { 0, 1000, 2000, 2500, 3000, 3500, 4000 }, 120.0f },
        // The mean of 400, 500, 600 and 700 is 550: 109.09 rounds to 109.
        { { 0, 100, 500, 1000, 1600, 2300 }, 109.0f },
    };
    for (const auto& c : cases)
    {
        DelayPanel d;
        setPlain (*d.processor, "delay_sync", 1.0f);
        setPlain (*d.processor, "delay_bpm", 100.0f);
        for (const auto t : c.taps)
            d.tapAt (1000.0 + t);
        EXPECT_FLOAT_EQ (d.plain ("delay_bpm"), c.bpm) << c.taps.size() << " taps, last " << c.taps.back();
    }
}

TEST (DelayBlock, aTapSequenceIsOneUndoStepClosedByTheTimerAfterTwoSeconds)
{
    DelayPanel d;
    setPlain (*d.processor, "delay_sync", 1.0f);
    const auto before = d.undoSteps();
    for (const double t : { 0.0, 500.0, 1000.0, 1400.0 })
        d.tapAt (t);
    EXPECT_TRUE (d.block->tapEditOpen());
    d.now = 3400.0;
    d.block->timerCallback();
    EXPECT_TRUE (d.block->tapEditOpen());
    d.now = 3401.0;
    d.block->timerCallback();
    EXPECT_FALSE (d.block->tapEditOpen());
    EXPECT_EQ (d.undoSteps(), before + 1);
    EXPECT_EQ (d.processor->workspace().activeHistory().undoSteps.back().label, "Tap tempo");
}

TEST (DelayBlock, tapIsDisabledWhileFreeAndChangesNothingUnderTheHostTempo)
{
    DelayPanel d (juce::AudioProcessor::wrapperType_Standalone);
    setPlain (*d.processor, "delay_sync", 0.0f);
    EXPECT_FALSE (d.block->tap.isEnabled());
    EXPECT_EQ (d.block->tap.getTooltip(), "TAP counts a BPM, and the time is FREE");
    d.block->tap.mouseDown (kestrune::testing::mouseEventAt (d.block->tap, { 5.0f, 5.0f }));
    EXPECT_EQ (d.block->tap.flash, 0.0f);

    setPlain (*d.processor, "delay_sync", 1.0f);
    setPlain (*d.processor, "delay_host_tempo", 1.0f);
    setPlain (*d.processor, "delay_bpm", 100.0f);
    d.hostAt (120.0);
    EXPECT_TRUE (d.block->tap.isEnabled());
    EXPECT_EQ (d.block->tap.getTooltip(), "TAP: the block's own BPM, from the last few taps");
    for (const double t : { 0.0, 500.0 })
    {
        d.now = t;
        d.block->tap.mouseDown (kestrune::testing::mouseEventAt (d.block->tap, { 5.0f, 5.0f }));
    }
    EXPECT_EQ (d.block->tap.flash, 1.0f);
    EXPECT_FLOAT_EQ (d.plain ("delay_bpm"), 100.0f);
}

TEST (DelayBlock, thePlugInHasTheTempoSectionAndNoTapTheStandaloneTheOpposite)
{
    {
        DelayPanel plugin;
        EXPECT_FALSE (plugin.block->tap.isVisible());
        setPlain (*plugin.processor, "delay_sync", 1.0f);
        setPlain (*plugin.processor, "delay_host_tempo", 0.0f);
        plugin.hostAt (120.0);
        const auto lines = kestrune::testing::menuLines (plugin.block->timeMenu());
        ASSERT_EQ (lines.size(), 13u + 2u + 3u);
        EXPECT_EQ (lines[14], "FREE #100");
        EXPECT_EQ (lines[15], "[TEMPO]");
        EXPECT_EQ (lines[16], "HOST  120.0 BPM #101");
        EXPECT_EQ (lines[17], "OWN  120 BPM #102 ticked");
        plugin.hostAt (0.0);
        EXPECT_EQ (kestrune::testing::menuLines (plugin.block->timeMenu())[16], "HOST  (no tempo) #101");
    }
    DelayPanel standalone (juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (standalone.block->tap.isVisible());
    setPlain (*standalone.processor, "delay_sync", 0.0f);
    const auto lines = kestrune::testing::menuLines (standalone.block->timeMenu());
    EXPECT_EQ (lines.size(), 13u + 2u);
    EXPECT_EQ (lines.back(), "FREE #100 ticked");
}

TEST (DelayBlock, aDivisionWhileFreeSwitchesSyncOnAndFreeSwitchesItOff)
{
    DelayPanel d;
    setPlain (*d.processor, "delay_sync", 0.0f);
    EXPECT_EQ (d.block->selector.selected, 13);
    d.block->takeTimeMenuResult (9); // "1/8"
    EXPECT_FLOAT_EQ (d.plain ("delay_div"), 8.0f);
    EXPECT_GT (d.plain ("delay_sync"), 0.5f);
    EXPECT_EQ (d.block->selector.selected, 8);
    EXPECT_EQ (d.block->timeText(), "120 BPM");

    d.block->takeTimeMenuResult (100);
    EXPECT_LT (d.plain ("delay_sync"), 0.5f);
    EXPECT_EQ (d.block->selector.items[static_cast<std::size_t> (d.block->selector.selected)].label, "FREE");
    EXPECT_EQ (d.block->timeText(), "350 MS");
    d.block->takeTimeMenuResult (101);
    EXPECT_GT (d.plain ("delay_host_tempo"), 0.5f);
    d.block->takeTimeMenuResult (0);
    EXPECT_LT (d.plain ("delay_sync"), 0.5f);
}

TEST (DelayBlock, theHostTempoShowsAsHostAndTheFieldNeitherDragsNorTakesTypedValues)
{
    DelayPanel d;
    setPlain (*d.processor, "delay_sync", 1.0f);
    setPlain (*d.processor, "delay_host_tempo", 1.0f);
    d.hostAt (120.0);
    EXPECT_EQ (d.block->timeText(), "HOST 120");
    kestrune::testing::pressDragRelease (d.block->timeField, { 20.0f, 10.0f }, { 20.0f, -30.0f });
    d.block->commitTypedTime ("90");
    EXPECT_FLOAT_EQ (d.plain ("delay_bpm"), 120.0f);

    d.hostAt (0.0);
    EXPECT_EQ (d.block->timeText(), "120 BPM");
    kestrune::testing::pressDragRelease (d.block->timeField, { 20.0f, 10.0f }, { 20.0f, -30.0f });
    EXPECT_FLOAT_EQ (d.plain ("delay_bpm"), 130.0f); // 40 px up at a quarter BPM each
}

TEST (DelayBlock, theTimeFieldOpensWithTheNumberAndTakesReturnButNotEscape)
{
    DelayPanel d;
    setPlain (*d.processor, "delay_sync", 0.0f);
    auto& field = d.block->timeField;
    field.mouseUp (kestrune::testing::mouseEventAt (field, { 10.0f, 10.0f }, {}, 2));
    ASSERT_NE (field.editor(), nullptr);
    EXPECT_EQ (field.editor()->getText(), "350");
    field.editor()->setText ("1200");
    field.editor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&field] { return field.editor() == nullptr; }, 2000));
    EXPECT_FLOAT_EQ (d.plain ("delay_time_ms"), 1200.0f);

    field.beginEdit();
    EXPECT_EQ (field.editor()->getText(), "1200");
    field.editor()->insertTextAtCaret ("abc");
    EXPECT_EQ (field.editor()->getText(), "");
    field.editor()->setText ("700");
    field.editor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&field] { return field.editor() == nullptr; }, 2000));
    EXPECT_FLOAT_EQ (d.plain ("delay_time_ms"), 1200.0f);

    for (const char* typed : { "0", "", ".", " 5000x" })
        d.block->commitTypedTime (typed);
    EXPECT_FLOAT_EQ (d.plain ("delay_time_ms"), 2000.0f) << "only the last, clamped, was a number above 0";
}

TEST (DelayBlock, theCombDrawsTheEchoesThatFitItsWindowAboveTheirWeight)
{
    const struct
    {
        float timeMs, repeats, mix, offset;
        int echoes, otherSide;
    } cases[] {
        { 700.0f, 35.0f, 50.0f, 0.0f, 3, 0 },    // window 2450 ms
        { 100.0f, 100.0f, 100.0f, 0.0f, 20, 0 }, // window 2000 ms: 20 echoes fit
        { 100.0f, 80.0f, 100.0f, 0.0f, 18, 0 },  // 0.95 x 0.8^(i-1) falls below 0.02 after 18
        { 350.0f, 0.0f, 50.0f, 0.0f, 1, 0 },     // repeats 0: the first echo only
        { 350.0f, 35.0f, 0.0f, 12.0f, 3, 3 },    // mix 0: weight 0.3; an offset draws the other side
    };
    for (const auto& c : cases)
    {
        DelayPanel d;
        setPlain (*d.processor, "delay_sync", 0.0f);
        setPlain (*d.processor, "delay_time_ms", c.timeMs);
        setPlain (*d.processor, "delay_repeats", c.repeats);
        setPlain (*d.processor, "delay_mix", c.mix);
        setPlain (*d.processor, "delay_offset", c.offset);
        d.processor->renderChain().refreshDelayTempo();
        std::array<DelayBlock::CombBar, 49> bars;
        const auto n = d.block->combBars ({ 0.0f, 0.0f, 212.0f, 80.0f }, bars);
        int echoes = 0, other = 0;
        float first = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            echoes += bars[static_cast<std::size_t> (i)].kind == DelayBlock::CombBar::echo;
            other += bars[static_cast<std::size_t> (i)].kind == DelayBlock::CombBar::otherSide;
            if (first == 0.0f && bars[static_cast<std::size_t> (i)].kind == DelayBlock::CombBar::echo)
                first = bars[static_cast<std::size_t> (i)].area.getHeight();
        }
        EXPECT_EQ (bars[0].kind, DelayBlock::CombBar::dry);
        EXPECT_EQ (echoes, c.echoes) << c.timeMs << " ms, repeats " << c.repeats;
        EXPECT_EQ (other, c.otherSide) << c.timeMs;
        EXPECT_NEAR (first, (0.3f + 0.65f * c.mix / 100.0f) * 64.0f, 1e-3f) << "no level fed: the echo's weight alone";
    }
}

TEST (DelayBlock, aPopupClickOnTheCombOpensThePlaceMenuUnlessTheBlockHasAMenuHook)
{
    DelayPanel d;
    kestrune::testing::MenuCatcher menus;
    kestrune::testing::rightClick (d.block->comb, { 10.0f, 10.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto lines = kestrune::testing::menuLines (menus.last().menu);
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[2], "[PLACE]");
    EXPECT_EQ (lines[4], "POST, after the cabinet #9002");
    menus.last().choose (9002);
    EXPECT_FLOAT_EQ (d.plain ("delay_place"), 1.0f);

    kestrune::testing::click (d.block->comb, { 10.0f, 10.0f });
    int hooked = 0;
    d.block->onMenu = [&hooked] { ++hooked; };
    kestrune::testing::rightClick (d.block->comb, { 10.0f, 10.0f });
    EXPECT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (hooked, 1);
}
