// A popup click (the right button, or the control key held with the left one) on a control of the
// face kit: it never moves the control, and a control without a menu of its own hands the click
// to the face beneath it.
#include "face/ArtKnob.h"
#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
#include "face/ColumnFader.h"
#include "face/Gestures.h"
#include "face/Legend.h"
#include "face/PlateSlider.h"
#include "face/PushButton.h"
#include "face/SlideSwitch.h"

#include "SyntheticInput.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kt = kestrune::testing;
using namespace kestruneamp;

namespace
{
// The face beneath the controls: it records where the popup clicks handed to it were made.
struct Beneath : juce::Component, face::PopupBeneath
{
    void popupBeneath (juce::Point<float> screenPosition) override { handed.push_back (screenPosition); }
    std::vector<juce::Point<float>> handed;
};

// A control as the test drives it: its component, the component a press lands on, and what it
// shows (which no popup click may change).
struct Control
{
    std::unique_ptr<juce::Component> owner;
    juce::Component* pressed = nullptr;
    std::function<float()> shown;
};

struct Case
{
    const char* name;
    // Builds the control with every callback adding to `acted`.
    std::function<Control (int& acted)> make;
};

template <typename Widget>
Control plain (std::unique_ptr<Widget> widget, std::function<float (const Widget&)> shown)
{
    auto* raw = widget.get();
    return { std::move (widget), raw, [raw, shown] { return shown (*raw); } };
}

std::vector<Case> controls()
{
    return {
        { "knob", [] (int& acted) {
             auto knob = std::make_unique<face::ArtKnob> (nullptr, 0.3f, 0.9f, 0.16f);
             knob->onDragStart = knob->onDragEnd = [&acted] { ++acted; };
             knob->onChange = [&acted] (float) { ++acted; };
             knob->defaultValue = 0.9f;
             return plain<face::ArtKnob> (std::move (knob), [] (const face::ArtKnob& k) { return k.value; });
         } },
        { "upright fader", [] (int& acted) {
             auto fader = std::make_unique<face::ColumnFader> (nullptr);
             fader->onDragStart = fader->onDragEnd = [&acted] { ++acted; };
             fader->onChange = [&acted] (float) { ++acted; };
             return plain<face::ColumnFader> (std::move (fader), [] (const face::ColumnFader& f) { return f.value; });
         } },
        { "lying fader", [] (int& acted) {
             auto fader = std::make_unique<face::ColumnFader> (nullptr);
             fader->setHorizontal (true);
             fader->onChange = [&acted] (float) { ++acted; };
             return plain<face::ColumnFader> (std::move (fader), [] (const face::ColumnFader& f) { return f.value; });
         } },
        { "plate", [] (int& acted) {
             auto plate = std::make_unique<face::PlateSlider> (nullptr, juce::Colours::red, juce::Colours::orange, 0);
             plate->onDragStart = [&acted] { ++acted; };
             plate->onChange = [&acted] (float) { ++acted; };
             plate->defaultValue = 0.9f;
             return plain<face::PlateSlider> (std::move (plate), [] (const face::PlateSlider& p) { return p.value; });
         } },
        { "stepped plate", [] (int& acted) {
             auto plate = std::make_unique<face::PlateSlider> (nullptr, juce::Colours::red, juce::Colours::orange, 5);
             plate->onStep = [&acted] (int) { ++acted; };
             return plain<face::PlateSlider> (std::move (plate), [] (const face::PlateSlider& p) { return p.value; });
         } },
        { "toggle key", [] (int& acted) {
             auto key = std::make_unique<face::PushButton> ("ON");
             key->onToggle = [&acted] (bool) { ++acted; };
             return plain<face::PushButton> (std::move (key), [] (const face::PushButton& k) { return k.on ? 1.0f : 0.0f; });
         } },
        { "disabled key", [] (int& acted) {
             auto key = std::make_unique<face::PushButton> ("REDO");
             key->isToggle = false;
             key->onClick = [&acted] { ++acted; };
             key->setEnabled (false);
             return plain<face::PushButton> (std::move (key), [] (const face::PushButton&) { return 0.0f; });
         } },
        { "caption", [] (int& acted) {
             auto legend = std::make_unique<face::Legend> (13.0f);
             legend->onClick = legend->onDoubleClick = legend->onDragStart = [&acted] { ++acted; };
             legend->onDrag = [&acted] (float) { ++acted; };
             return plain<face::Legend> (std::move (legend), [] (const face::Legend&) { return 0.0f; });
         } },
        { "slide switch", [] (int& acted) {
             auto slide = std::make_unique<cindral::SlideSwitch>();
             slide->positions = 2;
             slide->onChange = [&acted] (int) { ++acted; };
             return plain<cindral::SlideSwitch> (std::move (slide), [] (const cindral::SlideSwitch& s) { return static_cast<float> (s.position); });
         } },
        { "channel lever", [] (int& acted) {
             auto lever = std::make_unique<cindral::ChannelLever> (kt::editionInk(), juce::StringArray { "CLEAN", "DRIVE" },
                                                                   std::vector<float> { 30.0f, 150.0f },
                                                                   std::vector<juce::Point<float>> { { 90.0f, 30.0f }, { 90.0f, 150.0f } }, 40.0f,
                                                                   juce::Point<float> { 0.0f, 0.0f });
             lever->onPlace = [&acted] (int) { ++acted; };
             lever->onRelease = [&acted] { ++acted; };
             return plain<cindral::ChannelLever> (std::move (lever), [] (const cindral::ChannelLever& l) { return static_cast<float> (l.place); });
         } },
        { "cabinet screen", [] (int& acted) {
             auto screen = std::make_unique<cindral::CabinetScreen> (kt::editionInk(), nullptr);
             screen->onPick = screen->onCommit = [&acted] (int) { ++acted; };
             screen->onGear = [&acted] { ++acted; };
             auto* fader = &screen->fader;
             Control control { std::move (screen), fader, [fader] { return fader->value; } };
             return control;
         } },
    };
}
} // namespace

TEST (FacePopup, aPopupClickMovesNoControlAndGoesOnToTheFaceBeneathWithoutAMenuOfItsOwn)
{
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys controlLeft (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    for (const auto& control : controls())
        for (const auto mods : { right, controlLeft })
        {
            SCOPED_TRACE (std::string (control.name) + (mods.isCtrlDown() ? ", control and left button" : ", right button"));
            Beneath face;
            face.setBounds (0, 0, 400, 300);
            int acted = 0;
            auto made = control.make (acted);
            made.owner->setBounds (20, 10, 200, 180);
            face.addAndMakeVisible (*made.owner);
            auto& target = *made.pressed;
            const auto before = made.shown();

            // A press far from where the control stands, dragged away, released; then a double click.
            const juce::Point<float> at (target.getWidth() * 0.8f, target.getHeight() * 0.8f), to (2.0f, 2.0f);
            target.mouseDown (kt::eventFrom (target, at, at, mods, false));
            target.mouseDrag (kt::eventFrom (target, at, to, mods));
            target.mouseUp (kt::eventFrom (target, at, to, mods));
            target.mouseDoubleClick (kt::mouseEventAt (target, at, mods, 2));

            EXPECT_EQ (acted, 0);
            EXPECT_EQ (made.shown(), before);
            ASSERT_EQ (face.handed.size(), 1u);
            EXPECT_EQ (face.handed[0], target.localPointToGlobal (at));
        }
}
