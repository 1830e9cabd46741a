#include "FaceplateTestProcessor.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

using kestrune::testing::chainProduct;
using kestrune::testing::setPlain;

namespace
{
// The faceplate in a window of its own: only blocks showing on the desktop open menus.
struct ShownFaceplate
{
    ShownFaceplate()
    {
        kestrune::testing::setAllPresent (processor);
        view.setBounds (0, 0, 1130, 588);
        view.addToDesktop (0);
        view.setVisible (true);
    }
    ~ShownFaceplate() { view.removeFromDesktop(); }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    kestruneamp::FaceplateView view { processor };
    kestrune::testing::MenuCatcher menus;
};
} // namespace

TEST (FaceplateMenus, openMenuShowsOnlyTheMenusOfShowingBlocksThatHaveOne)
{
    ShownFaceplate f;
    f.view.openMenu ("OCTAVE");
    ASSERT_EQ (f.menus.shown.size(), 1u);

    for (const char* label : { "GATE", "LIMIT", "TUNER", "DRIVE", "NOTHING" })
        f.view.openMenu (label);
    EXPECT_EQ (f.menus.shown.size(), 1u);

    f.view.openMenu ("REVERB");
    EXPECT_EQ (f.menus.shown.size(), 2u);
    setPlain (f.processor, "reverb_present", 0.0f);
    f.view.resized();
    f.view.openMenu ("REVERB");
    EXPECT_EQ (f.menus.shown.size(), 2u);
}

TEST (FaceplateMenus, rightClicksOnTheOctaveRailsAndBodyOpenTheOctaveMenu)
{
    ShownFaceplate f;
    auto& octave = *f.view.octaveBlock();
    kestrune::testing::rightClick (octave.rail, { 10.0f, 40.0f });
    kestrune::testing::rightClick (*octave.sideRail, { 10.0f, 40.0f });
    kestrune::testing::rightClick (octave, { 60.0f, 6.0f });
    ASSERT_EQ (f.menus.shown.size(), 3u);
    for (auto& shown : f.menus.shown)
        EXPECT_EQ (kestrune::testing::menuLines (shown.menu).back().substr (0, 5), "RESET");
}
