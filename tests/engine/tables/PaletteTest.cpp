#include "tables/Palette.h"

#include <gtest/gtest.h>

namespace theme = kestruneamp::theme;
namespace face = kestruneamp::face;

TEST (Palette, everyEntryHoldsItsArgbValue)
{
    struct Case
    {
        const char* name;
        const juce::Colour& colour;
        juce::uint32 argb;
    };
    const Case cases[] = {
        { "violet", theme::violet, 0xff9778ff },
        { "lilac", theme::lilac, 0xffb9a6ff },
        { "orange", theme::orange, 0xffff8a3d },
        { "ground", theme::ground, 0xff08080d },
        { "panel", theme::panel, 0xff111119 },
        { "panel2", theme::panel2, 0xff15151f },
        { "bezel", theme::bezel, 0xff050509 },
        { "hair", theme::hair, 0x1f9778ff },
        { "hair2", theme::hair2, 0x3d9778ff },
        { "tx", theme::tx, 0xffece9f6 },
        { "txDim", theme::txDim, 0xffa6a2bd },
        { "txFaint", theme::txFaint, 0xff6f6b86 },
        { "capTop", theme::capTop, 0xff1b1620 },
        { "capBottom", theme::capBottom, 0xff120e17 },
        { "capTopViolet", theme::capTopViolet, 0xff181420 },
        { "capBottomViolet", theme::capBottomViolet, 0xff111019 },
        { "spectrum", theme::spectrum, 0xff7f93b5 },
        { "driveGreen", theme::driveGreen, 0xff4fae6a },
        { "heatFloor", theme::heatFloor, 0xff443a7d },
        { "heatGreen", theme::heatGreen, 0xff5fc97a },
        { "heatYellow", theme::heatYellow, 0xffe9c94c },
        { "heatRed", theme::heatRed, 0xffff4646 },
        { "theme inTune", theme::inTune, 0xff5fc97a },
        { "note", face::note, 0xffece9f6 },
        { "face inTune", face::inTune, 0xff5fc97a },
        { "keyText", face::keyText, 0xffece9f6 },
        { "keyTextSoft", face::keyTextSoft, 0xd9c9b8f5 },
        { "keyTextDim", face::keyTextDim, 0x73c9b8f5 },
        { "labelLilac", face::labelLilac, 0xffc9b8f5 },
        { "compGraphGround", theme::compGraphGround, 0xff121218 },
        { "compGraphTraceGrey", theme::compGraphTraceGrey, 0xff8e8e9c },
        { "filterCurveGround", theme::filterCurveGround, 0xff121218 },
        { "octaveScopeGround", theme::octaveScopeGround, 0xff121218 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;

    EXPECT_FLOAT_EQ (theme::offAlpha, 0.33f);
}

TEST (Palette, theEqNodesRunLowMidMidHighThenTheThirdParametricBand)
{
    const juce::uint32 expected[] = { 0xff5ec8ff, 0xff62d2a2, 0xffb388ff, 0xfff06292, 0xff4dd0e1 };
    ASSERT_EQ (theme::eqNode.size(), 5u);
    for (size_t band = 0; band < theme::eqNode.size(); ++band)
        EXPECT_EQ (theme::eqNode[band].getARGB(), expected[band]) << band;
}

TEST (Palette, entriesOfEqualValueAreStillEntriesOfTheirOwn)
{
    // So that retouching one (the heat fill's green, the faceplate text) leaves the others alone.
    EXPECT_NE (&theme::heatGreen, &theme::inTune);
    EXPECT_NE (&theme::inTune, &face::inTune);
    EXPECT_NE (&theme::tx, &face::note);
    EXPECT_NE (&face::note, &face::keyText);
    EXPECT_NE (&theme::compGraphGround, &theme::filterCurveGround);
    EXPECT_NE (&theme::filterCurveGround, &theme::octaveScopeGround);
}
