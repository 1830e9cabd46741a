#include "FaceplateTestProcessor.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;
using kestruneamp::FaceplateView;

namespace
{
struct Faceplate
{
    explicit Faceplate (std::int32_t chainKind = 1) : processor (chainProduct (chainKind))
    {
        kestrune::testing::setAllPresent (processor);
        setPlain (processor, "delay_place", 0.0f);
        setPlain (processor, "reverb_place", 0.0f);
    }

    void layOut (int w, int h)
    {
        view.setSize (w, h);
        view.resized();
    }

    kestruneamp::AmpProcessor processor;
    FaceplateView view { processor };
};

juce::Rectangle<int> span (const juce::Component& c) { return c.getBounds(); }
} // namespace

TEST (FaceplateView, bassRowOneSharesTheWidthBetweenCompOctaveAndEnvelope)
{
    Faceplate f;
    f.layOut (1200, 588);
    EXPECT_EQ (span (f.view.gateBlock()), juce::Rectangle<int> (0, 2, 80, 180));
    EXPECT_EQ (span (*f.view.compBlock()), juce::Rectangle<int> (94, 2, 410, 180));
    EXPECT_EQ (span (*f.view.octaveBlock()), juce::Rectangle<int> (518, 2, 334, 180));
    EXPECT_EQ (span (*f.view.envelopeBlock()), juce::Rectangle<int> (866, 2, 334, 180));

    setPlain (f.processor, "filter_present", 0.0f);
    f.layOut (900, 588);
    EXPECT_FALSE (f.view.envelopeBlock()->isVisible());
    EXPECT_EQ (f.view.compBlock()->getWidth(), 396);
    EXPECT_EQ (span (*f.view.octaveBlock()), juce::Rectangle<int> (504, 2, 396, 180));

    setPlain (f.processor, "octave_present", 0.0f);
    f.layOut (900, 588);
    EXPECT_EQ (span (*f.view.compBlock()), juce::Rectangle<int> (94, 2, 806, 180));
}

TEST (FaceplateView, bassRowsTakeTheirHeightsAndAShortPlateShrinksTheLastRowFirst)
{
    Faceplate f;
    f.layOut (1130, 588);
    EXPECT_EQ (f.view.gateBlock().getY(), 2);
    EXPECT_EQ (span (f.view.ampPanel()), juce::Rectangle<int> (0, 194, 1130, 200));
    EXPECT_EQ (f.view.limitBlock().getBounds(), juce::Rectangle<int> (1050, 406, 80, 180));

    struct Case
    {
        int height, row2, row3;
    };
    for (const auto& c : { Case { 500, 200, 92 }, Case { 396, 200, 0 }, Case { 390, 194, 0 }, Case { 200, 4, 0 } })
    {
        f.layOut (1130, c.height);
        EXPECT_EQ (f.view.ampPanel().getHeight(), c.row2) << c.height;
        EXPECT_EQ (f.view.limitBlock().getHeight(), c.row3) << c.height;
    }
}

TEST (FaceplateView, bassRowThreeFollowsTheChainOrderAndPresence)
{
    Faceplate f;
    const auto order = [&f] {
        std::vector<std::pair<int, juce::String>> xs;
        for (auto* c : f.view.getChildren())
            if (c->isVisible() && c->getY() == 406)
                xs.emplace_back (c->getX(), c == &f.view.cabinetBlock() ? juce::String ("CAB IR")
                                                                        : static_cast<kestruneamp::BlockFrame*> (c)->getTitle());
        std::sort (xs.begin(), xs.end(), [] (auto& a, auto& b) { return a.first < b.first; });
        juce::StringArray names;
        for (auto& x : xs)
            names.add (x.second);
        return names.joinIntoString (",");
    };

    f.layOut (1400, 588);
    EXPECT_EQ (order(), "CHORUS,Delay,Reverb,CAB IR,LIMIT");
    EXPECT_EQ (f.view.cabinetBlock().getWidth(), 1400 - 80 - 14 - 3 * 270);

    setPlain (f.processor, "delay_place", 1.0f);
    setPlain (f.processor, "reverb_place", 1.0f);
    f.layOut (1400, 588);
    EXPECT_EQ (order(), "CHORUS,CAB IR,Delay,Reverb,LIMIT");

    setPlain (f.processor, "delay_present", 0.0f);
    f.layOut (1400, 588);
    EXPECT_FALSE (f.view.delayBlock().isVisible());
    EXPECT_EQ (f.view.cabinetBlock().getWidth(), 1400 - 80 - 14 - 2 * 270);
}

TEST (FaceplateView, guitarBottomRowSharesItsWidthEquallyAfterTheLimiter)
{
    Faceplate f (2);
    EXPECT_FALSE (f.view.bassLayout);
    EXPECT_EQ (f.view.octaveBlock(), nullptr);
    EXPECT_EQ (f.view.compBlock(), nullptr);
    f.layOut (700, 416);

    EXPECT_EQ (f.view.limitBlock().getBounds(), juce::Rectangle<int> (620, 214, 80, 200));
    EXPECT_EQ (f.view.delayBlock().getBounds(), juce::Rectangle<int> (0, 214, 192, 200));
    EXPECT_EQ (f.view.reverbBlock().getBounds(), juce::Rectangle<int> (206, 214, 193, 200));
    EXPECT_EQ (f.view.cabinetBlock().getBounds(), juce::Rectangle<int> (413, 214, 193, 200));
    // The amp row: GATE, then AMP across the rest.
    EXPECT_EQ (f.view.ampPanel().getBounds(), juce::Rectangle<int> (94, 2, 606, 200));
}

// The AMP, DELAY, REVERB and CAB IR blocks carry their "ON" switch in their menus, not in their
// headers; so at the opening size, with DELAY and REVERB shown, the cabinet's selector has the room
// for every featured cabinet's whole name.
TEST (FaceplateView, blocksWithMenusHaveNoHeaderSwitchAndTheCabinetSelectorFitsEveryFeaturedName)
{
    Faceplate f;
    f.layOut (1130, 588);
    for (kestruneamp::BlockFrame* block : { static_cast<kestruneamp::BlockFrame*> (&f.view.ampPanel()),
                                            static_cast<kestruneamp::BlockFrame*> (&f.view.delayBlock()),
                                            static_cast<kestruneamp::BlockFrame*> (&f.view.reverbBlock()),
                                            static_cast<kestruneamp::BlockFrame*> (&f.view.cabinetBlock()) })
        EXPECT_FALSE (block->isPowerSwitchShown()) << block->getTitle();

    auto& cabinet = f.view.cabinetBlock();
    ASSERT_TRUE (f.view.delayBlock().isVisible() && f.view.reverbBlock().isVisible());
    EXPECT_EQ (cabinet.getWidth(), kestruneamp::CabinetBlock::minimumWidth());
    auto& selector = cabinet.selector();
    const auto& featured = kestruneamp::device::Cabinets::featured (1);
    ASSERT_FALSE (featured.empty());
    EXPECT_EQ (featured.front().name, "1: 8x10 STACK");
    for (const auto& entry : featured)
    {
        selector.setItems ({ { entry.name } });
        cabinet.resized();
        float height = 0.0f;
        EXPECT_EQ (selector.fittedLabel (height), entry.name) << "shortened";
    }
}

TEST (FaceplateView, buildsTheBlocksInChainOrderBackToFront)
{
    Faceplate f;
    juce::StringArray titles;
    for (auto* c : f.view.getChildren())
        titles.add (c->getName().isNotEmpty() ? c->getName()
                                              : static_cast<kestruneamp::BlockFrame*> (c)->getTitle());
    EXPECT_EQ (titles.joinIntoString (","), "Amp,Delay,Reverb,Cab,COMP,OCTAVE,ENVELOPE,CHORUS,GATE,LIMIT");
    EXPECT_TRUE (f.view.bassLayout);
    EXPECT_FALSE (f.view.gateBlock().isPowerSwitchShown());
    EXPECT_EQ (f.view.gateBlock().rail.getTooltip(), "GATE: threshold");
    EXPECT_EQ (f.view.limitBlock().rail.getTooltip(), "LIMIT: ceiling");
}
