// Runs on a virtual screen (label "xvfb"): the hover looks of the widgets that ask whether the
// mouse is really over them, which needs the pointer of a display server.
#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
#include "face/PushButton.h"
#include "face/SlideSwitch.h"
#include "face/WordKey.h"

#include "GoldenImage.h"
#include "MessageLoop.h"
#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

namespace kt = kestrune::testing;
using namespace kestruneamp;

namespace
{
// A window on the virtual screen holding one widget at its top left.
struct HoverWindow
{
    explicit HoverWindow (juce::Component& widget)
    {
        window.setBounds (100, 100, widget.getWidth() + 20, widget.getHeight() + 20);
        window.addAndMakeVisible (widget);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        kt::pumpMessages (50);
    }

    ~HoverWindow()
    {
        juce::Desktop::setMousePosition ({ 5, 5 });
        kt::pumpMessages (20);
        window.removeFromDesktop();
    }

    // Moves the pointer over a point of the widget and tells the window at once (the server's
    // own motion event may come late, or not at all when the pointer was there already).
    bool pointAt (juce::Component& widget, juce::Point<int> local)
    {
        juce::Desktop::setMousePosition (widget.localPointToGlobal (local));
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&widget, local).toFloat(), {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        return kt::runMessagesUntil ([&widget] { return widget.isMouseOver(); }, 3000);
    }

    juce::Component window;
};

void expectHoverBoards (const juce::String& name, juce::Component& widget)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto file = "hover-" + name + "-" + juce::String (juce::roundToInt (scale)) + "x.png";
        EXPECT_TRUE (kt::matchesGoldenImage (kt::boardOf ({ &widget }, scale), kt::faceGolden (file))) << file;
    }
}
} // namespace

TEST (FaceHoverScreen, aWordKeyUnderThePointerIsFilledAndBright)
{
    face::panel::WordKey key ("Rename");
    key.setBounds (10, 10, 100, 28);
    HoverWindow window (key);
    ASSERT_TRUE (window.pointAt (key, { 50, 14 }));
    expectHoverBoards ("wordkey", key);
}

TEST (FaceHoverScreen, theLeverAndTheSlideSwitchGlowUnderThePointer)
{
    cindral::ChannelLever lever (kt::editionInk(), { "CLEAN", "DRIVE" }, { 20.0f, 60.0f }, { { 100.0f, 20.0f }, { 100.0f, 60.0f } }, 30.0f, {});
    lever.setBounds (10, 10, 150, 80);
    lever.glowColour = juce::Colour (0xffb9a6ffu);
    {
        HoverWindow window (lever);
        ASSERT_TRUE (window.pointAt (lever, { 30, 20 }));
        expectHoverBoards ("lever", lever);
    }

    cindral::SlideSwitch slide;
    slide.setBounds (10, 10, 200, 36);
    slide.track = { 70.0f, 6.0f, 60.0f, 24.0f };
    slide.ink = kt::editionInk();
    slide.height = 19.59375f;
    slide.labelWidth = 36.0f;
    slide.leftWord = "LO";
    slide.rightWord = "HI";
    slide.glowColour = juce::Colour (0xffb9a6ffu);
    HoverWindow window (slide);
    ASSERT_TRUE (window.pointAt (slide, { 100, 18 }));
    expectHoverBoards ("slideswitch", slide);
}

TEST (FaceHoverScreen, theCabinetGearLightsOnlyUnderThePointer)
{
    cindral::CabinetScreen screen (kt::editionInk(), nullptr);
    screen.onGear = [] {};
    screen.gearHover = juce::Colour (0xffff8a3du);
    screen.setBounds (10, 10, 240, 34);
    HoverWindow window (screen);
    ASSERT_TRUE (window.pointAt (screen, { 220, 17 }));
    EXPECT_EQ (screen.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    expectHoverBoards ("cabinet-gear", screen);
}

TEST (FaceHoverScreen, aToggledButtonUnderThePointerTellsItsHoverAgain)
{
    face::PushButton button ("HIGHPASS");
    button.setBounds (10, 10, 40, 40);
    std::vector<bool> hovers;
    HoverWindow window (button);
    ASSERT_TRUE (window.pointAt (button, { 20, 20 }));
    button.onHover = [&hovers] (bool h) { hovers.push_back (h); };
    kt::click (button, { 20.0f, 20.0f });
    button.setOn (false);
    EXPECT_EQ (hovers, (std::vector<bool> { true, true })) << "after the click's toggle and after the owner's setter";
}
