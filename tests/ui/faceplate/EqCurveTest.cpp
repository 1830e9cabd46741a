#include "faceplate/EqCurve.h"

#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"
#include "WidgetEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::pressEvent;

namespace
{
struct CurveFixture
{
    EqCurve curve;
    std::vector<int> slopeSteps;
    std::vector<double> movedDb;
    std::vector<std::pair<int, bool>> gestures;
    int clicks = 0, menus = 0;
    std::vector<double> emptyDoubleClicks;

    explicit CurveFixture (int w = 400, int h = 200)
    {
        curve.setSize (w, h);
        curve.setVisible (true);
        curve.response = [] (double) { return 0.0; };
        curve.onSlopeSteps = [this] (int, int n) { slopeSteps.push_back (n); };
        curve.onMove = [this] (int, double, double db) { movedDb.push_back (db); };
        curve.onGesture = [this] (int h, bool begin) { gestures.emplace_back (h, begin); };
        curve.onClick = [this] { ++clicks; };
        curve.onMenu = [this] (juce::Point<int>) { ++menus; };
        curve.onEmptyDoubleClick = [this] (double hz) { emptyDoubleClicks.push_back (hz); };
    }

    void add (double hz, double db, int kind, std::uint32_t colour = 0xffff8a3d)
    {
        curve.handles.add ({ hz, db, kind, true, colour });
    }
};

juce::MouseEvent doubleClickAt (EqCurve& c, juce::Point<float> p)
{
    return pressEvent (c, p, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2);
}
} // namespace

TEST (EqCurve, mapsTheAxesOverTheWholeComponent)
{
    CurveFixture f (300, 120);
    EXPECT_NEAR (f.curve.xOf (20.0), 0.0f, 1e-4f);
    EXPECT_NEAR (f.curve.xOf (20000.0), 300.0f, 1e-3f);
    EXPECT_NEAR (f.curve.hzAt (150.0f), 20.0 * std::sqrt (1000.0), 1e-9);
    EXPECT_EQ (f.curve.hzAt (-3.0f), 20.0);
    EXPECT_NEAR (f.curve.hzAt (400.0f), 20000.0, 1e-9);
    EXPECT_NEAR (f.curve.yOf (15.0), 6.0f, 1e-4f);
    EXPECT_NEAR (f.curve.yOf (-15.0), 114.0f, 1e-4f);
    EXPECT_NEAR (f.curve.dbAt (6.0f), 15.0, 1e-9);
}

TEST (EqCurve, hitsAFilterByItsDoubledHorizontalDistanceAndTheFirstOfEqualDots)
{
    CurveFixture f;
    f.add (80.0, 0.0, EqCurve::filter);
    const float x = f.curve.xOf (80.0);
    EXPECT_EQ (f.curve.handleAt (x - 5.0f, 3.0f), 0) << "4 x 25 = 100 < 121, at any height";
    EXPECT_EQ (f.curve.handleAt (x - 6.0f, 100.0f), -1) << "4 x 36 = 144";

    f.add (1000.0, 3.0, EqCurve::free);
    f.add (1000.0, 3.0, EqCurve::gainOnly);
    EXPECT_EQ (f.curve.handleAt (f.curve.xOf (1000.0) + 1.0f, f.curve.yOf (3.0)), 1);
    f.curve.handles.getReference (1).enabled = false;
    EXPECT_EQ (f.curve.handleAt (f.curve.xOf (1000.0) + 1.0f, f.curve.yOf (3.0)), 2);
}

TEST (EqCurve, aSixtyPixelDragOnAFilterStepsTheSlopeAt28And56Pixels)
{
    CurveFixture f;
    f.add (80.0, 0.0, EqCurve::filter);
    const juce::Point<float> down (f.curve.xOf (80.0), 50.0f);
    f.curve.mouseDown (pressEvent (f.curve, down, down));
    for (float dy = 1.0f; dy <= 60.0f; dy += 1.0f)
    {
        f.curve.mouseDrag (pressEvent (f.curve, down.translated (0.0f, dy), down));
        if (dy == 27.0f)
        {
            EXPECT_TRUE (f.slopeSteps.empty());
        }
        if (dy == 28.0f)
        {
            EXPECT_EQ (f.slopeSteps, (std::vector<int> { 1 }));
        }
    }
    f.curve.mouseUp (pressEvent (f.curve, down.translated (0.0f, 60.0f), down, {}));
    EXPECT_EQ (f.slopeSteps, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (f.movedDb, std::vector<double> (60, 0.0)) << "the filter keeps its gain";
    EXPECT_EQ (f.gestures, (std::vector<std::pair<int, bool>> { { 0, true }, { 0, false } }));
    EXPECT_EQ (f.clicks, 0);
}

TEST (EqCurve, aClickOnAnEmptyPartConfirmsOnlyWhileNothingFollowed)
{
    CurveFixture f;
    const juce::Point<float> p (200.0f, 100.0f);
    f.curve.mouseDown (pressEvent (f.curve, p, p));
    f.curve.mouseUp (pressEvent (f.curve, p, p, {}));
    const int afterClick = f.curve.clicks();
    EXPECT_EQ (f.clicks, 0) << "the click waits for the timer";
    f.curve.confirmClick (afterClick);
    EXPECT_EQ (f.clicks, 1);

    // A double click: its second press and the double click move the count on, so the first
    // click's timer finds a changed count and the empty double click is reported instead.
    f.curve.mouseDown (pressEvent (f.curve, p, p));
    f.curve.mouseUp (pressEvent (f.curve, p, p, {}));
    const int pending = f.curve.clicks();
    f.curve.mouseDoubleClick (doubleClickAt (f.curve, p));
    f.curve.confirmClick (pending);
    EXPECT_EQ (f.clicks, 1);
    ASSERT_EQ (f.emptyDoubleClicks.size(), 1u);
    EXPECT_NEAR (f.emptyDoubleClicks[0], f.curve.hzAt (200.0f), 1e-9);

    f.curve.setVisible (false);
    f.curve.confirmClick (f.curve.clicks());
    EXPECT_EQ (f.clicks, 1) << "a hidden curve drops its pending click";
}

TEST (EqCurve, aRightClickOnlyOpensTheMenuAndTheDragAfterItMovesNothing)
{
    CurveFixture f;
    f.add (1000.0, 0.0, EqCurve::free);
    const juce::Point<float> p (f.curve.xOf (1000.0), f.curve.yOf (0.0));
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    f.curve.mouseDown (pressEvent (f.curve, p, p, right));
    f.curve.mouseDrag (pressEvent (f.curve, p.translated (30.0f, 30.0f), p, right));
    f.curve.mouseUp (pressEvent (f.curve, p.translated (30.0f, 30.0f), p, right));
    EXPECT_EQ (f.menus, 1);
    EXPECT_TRUE (f.movedDb.empty());
    EXPECT_TRUE (f.gestures.empty());
    EXPECT_EQ (f.clicks, 0);
}

TEST (EqCurve, keepsTheEndLabelsAndDropsInnerOnesThatCrowdThem)
{
    // On a 300 px curve the end labels always show; "200" would come within 5 px of "100" and gives way.
    CurveFixture f (300, 60);
    const auto img = kestrune::testing::paintComponent (f.curve);
    const auto labelInk = [&] (int x0, int x1) {
        int n = 0;
        for (int y = 60 - 18; y < 60 - 5; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++n;
        return n;
    };
    EXPECT_GT (labelInk (6, 20), 0) << "20";
    EXPECT_GT (labelInk (270, 294), 0) << "20K";
    EXPECT_GT (labelInk (58, 68), 0) << "100";
    EXPECT_EQ (labelInk (88, 99) + labelInk (102, 112), 0) << "200, either side of its grid line";
    // The ±6 labels need 26 px above and 20 px below: a 60 px curve has no room for them.
    int gainInk = 0;
    for (int y = 10; y < 25; ++y)
        for (int x = 6; x < 30; ++x)
            if (img.getPixelAt (x, y).getBrightness() > 0.3f)
                ++gainInk;
    EXPECT_EQ (gainInk, 0);
}

TEST (EqCurve, paintsLikeItsGoldenImage)
{
    CurveFixture f (520, 220);
    f.curve.response = [] (double hz) { return 9.0 * std::exp (-std::pow (std::log (hz / 120.0), 2.0)) - 6.0 * std::exp (-std::pow (std::log (hz / 2500.0) * 2.0, 2.0)); };
    f.add (40.0, 0.0, EqCurve::filter, 0xff6fd3ff);
    f.add (120.0, 9.0, EqCurve::gainOnly, 0xffffcf5a);
    f.add (2500.0, -6.0, EqCurve::free, 0xffff6fa8);
    f.curve.markers.add ({ 700.0, 0xff9778ff });
    kestrune::testing::hover (f.curve, { f.curve.xOf (2500.0), f.curve.yOf (-6.0) });
    EXPECT_EQ (f.curve.hoveredHandle(), 2);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (f.curve),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("eq-curve.png")));
}
