#include "FaceplateTestProcessor.h"
#include "GestureRecorder.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "WidgetEvents.h"
#include "faceplate/ReverbBlock.h"
#include "kit/PlaceItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;

namespace
{
struct ReverbPanel
{
    ReverbPanel() { block.setBounds (0, 0, 300, 200); }

    float plain (const char* id) const
    {
        auto* p = processor.parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    // The tail as the next tick leaves it.
    const std::vector<float>& tail()
    {
        block.renderTailIfStale();
        return block.tailLevels();
    }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    kestruneamp::ReverbBlock block { processor };
};
} // namespace

TEST (ReverbBlock, knobsFormatTheirValuesAndTheTypeSelectorFollowsTheParameter)
{
    ReverbPanel r;
    EXPECT_EQ (r.block.mix.textForValue (37.6), "38%");
    EXPECT_EQ (r.block.decay.textForValue (1.26), "1.3x");
    EXPECT_EQ (r.block.pre.textForValue (12.4), "12");
    EXPECT_EQ (r.block.lowCut.textForValue (120.4), "120");

    setPlain (r.processor, "reverb_type", 5.0f);
    EXPECT_EQ (r.block.selector.items[static_cast<std::size_t> (r.block.selector.selected)].label, "Modulated");
    EXPECT_TRUE (r.block.isTailStale());

    kestrune::testing::GestureRecorder recorder (r.processor);
    r.block.selector.onChange (2);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin reverb_type", "reverb_type=0.40", "end reverb_type" }));
    EXPECT_EQ (r.block.selector.items[2].label, "Hall");
}

TEST (ReverbBlock, manyChangesInsideOneTickRenderTheTailOnce)
{
    ReverbPanel r;
    r.tail();
    const auto renders = r.block.tailRenderCount();
    for (int i = 0; i < 100; ++i)
        setPlain (r.processor, "reverb_decay", 0.5f + 0.01f * static_cast<float> (i));
    EXPECT_EQ (r.block.tailRenderCount(), renders);
    r.block.timerCallback();
    r.block.timerCallback();
    EXPECT_EQ (r.block.tailRenderCount(), renders + 1);
}

TEST (ReverbBlock, theTailFallsFromItsPeakAndVanishesAtMixZero)
{
    ReverbPanel r;
    setPlain (r.processor, "reverb_mix", 60.0f);
    const auto levels = r.tail();
    ASSERT_EQ (levels.size(), 240u);
    const auto peak = std::max_element (levels.begin(), levels.end());
    EXPECT_GT (*peak, -60.0f);
    for (auto it = peak; it + 1 != levels.end(); ++it)
        EXPECT_LE (*(it + 1), *it);
    EXPECT_FALSE (r.block.tailOutline ({ 0.0f, 0.0f, 200.0f, 100.0f }).isEmpty());

    setPlain (r.processor, "reverb_mix", 0.0f);
    for (const auto level : r.tail())
        EXPECT_LE (level, -60.0f);
    EXPECT_TRUE (r.block.tailOutline ({ 0.0f, 0.0f, 200.0f, 100.0f }).isEmpty());
}

TEST (ReverbBlock, tailInputsOutsideTheirRangesDrawAsTheirBoundsAndBadOnesKeepTheLast)
{
    using Inputs = kestruneamp::ReverbBlock::TailInputs;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const Inputs last { 3, 0.4f, 1.5f, 20.0f };
    const struct
    {
        int type;
        double mix, decay, pre;
        Inputs expected;
    } cases[] {
        { 1, 50.0, 3.0, 150.0, { 1, 0.5f, 2.0f, 100.0f } },
        { 5, 130.0, 0.2, -5.0, { 5, 1.0f, 0.5f, 0.0f } },
        { 6, nan, nan, nan, last },
        { -1, 20.0, 1.26, 12.4, { 3, 0.2f, 1.26f, 12.4f } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (kestruneamp::ReverbBlock::nextTailInputs (last, c.type, c.mix, c.decay, c.pre) == c.expected) << c.type;
}

TEST (ReverbBlock, theMarkerIsGrippedWithin14PxAndDraggedWithinTheLowCutRange)
{
    ReverbPanel r;
    auto& picture = r.block.picture;
    setPlain (r.processor, "reverb_hpf_hz", 120.0f);
    const auto x = r.block.markerX (static_cast<float> (picture.getWidth()));
    EXPECT_TRUE (r.block.gripsMarker ({ x + 13.5f, 10.0f }));
    EXPECT_FALSE (r.block.gripsMarker ({ x + 14.5f, 10.0f }));

    kestrune::testing::GestureRecorder recorder (r.processor);
    kestrune::testing::pressDragRelease (picture, { x + 30.0f, 10.0f }, { x + 60.0f, 10.0f });
    EXPECT_TRUE (recorder.events.empty()) << "a click away from the marker does nothing";

    kestrune::testing::pressDragRelease (picture, { x + 5.0f, 10.0f }, { -50.0f, 10.0f });
    EXPECT_FLOAT_EQ (r.plain ("reverb_hpf_hz"), 40.0f);
    EXPECT_EQ (recorder.events.front(), "begin reverb_hpf_hz");
    EXPECT_EQ (recorder.events.back(), "end reverb_hpf_hz");
    const auto left = r.block.markerX (static_cast<float> (picture.getWidth()));
    kestrune::testing::pressDragRelease (picture, { left, 10.0f }, { 5000.0f, 10.0f });
    EXPECT_FLOAT_EQ (r.plain ("reverb_hpf_hz"), 500.0f);
    EXPECT_FALSE (picture.dragging);
}

TEST (ReverbBlock, aRightClickOpensTheBlockMenuOrItsOwnPlaceMenu)
{
    ReverbPanel r;
    int opened = 0;
    r.block.onMenu = [&opened] { ++opened; };
    kestrune::testing::rightClick (r.block.picture, { 10.0f, 10.0f });
    EXPECT_EQ (opened, 1);

    const auto lines = kestrune::testing::menuLines (r.block.pictureMenu());
    EXPECT_EQ (lines, (std::vector<std::string> { "[PLACE]", "PRE, before the cabinet #9001 ticked",
                                                  "POST, after the cabinet #9002", "---", "RESET TO DEFAULT #1" }));
    r.block.takeMenuResult (kestruneamp::placePostItemId);
    EXPECT_FLOAT_EQ (r.plain ("reverb_place"), 1.0f);
    setPlain (r.processor, "reverb_mix", 80.0f);
    setPlain (r.processor, "reverb_type", 4.0f);
    r.block.takeMenuResult (1);
    EXPECT_FLOAT_EQ (r.processor.parameter ("reverb_mix")->getValue(), r.processor.parameter ("reverb_mix")->getDefaultValue());
    EXPECT_FLOAT_EQ (r.plain ("reverb_type"), 4.0f);
    EXPECT_FLOAT_EQ (r.plain ("reverb_place"), 1.0f);
}
