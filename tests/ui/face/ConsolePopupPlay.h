#pragma once

#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include "face/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"
#include "windscreen/Windscreen.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <typeinfo>
#include <vector>

// A console edition's editor in a window of its own on the test's virtual screen, right-clicked as
// a user does: presses made by the X server itself, which reach the face through the window's peer
// and the framework's hit-testing, with the menus they open caught instead of shown.
namespace kestrune::testing::console
{
// Every parameter's value (0..1) and the undo steps of the active slot: what a click may not move.
struct Sound
{
    std::map<juce::String, float> values;
    size_t undoSteps = 0;

    explicit Sound (kestruneamp::AmpProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->paramID] = ranged->getValue();
        auto& workspace = processor.workspace();
        undoSteps = workspace.history (workspace.activeSlot()).undoSteps.size();
    }

    bool operator== (const Sound& other) const { return values == other.values && undoSteps == other.undoSteps; }
};

inline std::string describe (const juce::Component& component)
{
    return std::string (typeid (component).name()) + " \"" + component.getComponentID().toStdString() + "\" at "
           + component.getBoundsInParent().toString().toStdString();
}

// A point of the face (design units) where a press lands on the component or a child of it; none
// when no point of it takes presses.
inline std::optional<juce::Point<int>> pressPoint (kestruneamp::face::Console& console, juce::Component& component)
{
    const auto area = console.face.getLocalArea (&component, component.getLocalBounds());
    std::vector<juce::Point<int>> candidates { area.getCentre() };
    for (int i = 1; i < 6; ++i)
        for (int j = 1; j < 6; ++j)
            candidates.emplace_back (area.getX() + area.getWidth() * i / 6, area.getY() + area.getHeight() * j / 6);
    for (const auto p : candidates)
        if (auto* hit = console.face.getComponentAt (p); hit == &component || component.isParentOf (hit))
            return p;
    return std::nullopt;
}

// The face's controls: every component under the face that shows and takes presses somewhere,
// but for the glass and the picture.
inline std::vector<juce::Component*> faceControls (kestruneamp::face::Console& console, const juce::Component& glass)
{
    std::vector<juce::Component*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (child == &glass || child == console.picture.get() || ! child->isShowing())
                continue;
            if (pressPoint (console, *child))
                found.push_back (child);
            walk (*child);
        }
    };
    walk (console.face);
    return found;
}

// A point of the glass that lies under no other component of the face.
inline std::optional<juce::Point<int>> bareGlass (kestruneamp::face::Console& console, kestruneamp::tallowby::Windscreen& glass)
{
    const auto area = glass.getBounds();
    for (int y = area.getY() + 20; y < area.getBottom(); y += 20)
        for (int x = area.getX() + 20; x < area.getRight(); x += 20)
        {
            const juce::Point<int> p (x, y);
            if (! glass.takesPressAt (p))
                continue;
            bool covered = false;
            for (auto* child : console.face.getChildren())
                covered = covered || (child != &glass && child != console.picture.get() && child->isVisible() && child->getBounds().contains (p));
            if (! covered)
                return p;
        }
    return std::nullopt;
}

inline std::vector<std::string> sections (const juce::PopupMenu& menu)
{
    std::vector<std::string> headers;
    for (const auto& line : menuLines (menu))
        if (line.front() == '[')
            headers.push_back (line);
    return headers;
}

// Runs the action of the menu's item with the text; false when there is none.
inline bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

// The glass starts on its still picture, which asks nothing of the GPU.
inline void startOnTheStill (const kestruneamp::Product& product)
{
    wendmark::appkit::SettingsStore::forProduct (product).set ("landscape", "still");
}

// Right-clicks the console, shown at the screen's top left at its current size: the bare glass
// opens the window menu (so does a left click with the control key held), whose "1993" switches
// the glass to its software landscape and is kept in the settings file; then a right click on
// every face control opens a menu and moves nothing (the control key's press takes the same path
// in every widget of the kit).
inline void playPopupClicks (kestruneamp::face::Console& console, kestruneamp::tallowby::Windscreen& glass)
{
    constexpr int eventWait = 30000; // each wait ends as soon as its event is in
    ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    MenuCatcher catcher;
    console.addToDesktop (0);
    console.setTopLeftPosition (0, 0);
    console.setVisible (true);
    ASSERT_TRUE (runMessagesUntil ([&console] { return console.isShowing() && console.getPeer() != nullptr; }, eventWait));

    // Presses at the face point, waiting for the menu each opens; false when none opened.
    const auto popupAt = [&] (juce::Point<int> facePoint, bool withControl) {
        const auto shown = catcher.shown.size();
        input.click (console.face.localPointToGlobal (facePoint), withControl ? 1 : 3, withControl);
        return runMessagesUntil ([&] { return catcher.shown.size() > shown; }, eventWait);
    };

    const auto glassPoint = bareGlass (console, glass);
    ASSERT_TRUE (glassPoint.has_value()) << "no glass that no control covers";
    for (const bool withControl : { false, true })
    {
        ASSERT_TRUE (popupAt (*glassPoint, withControl)) << "the glass opened no menu" << (withControl ? " on a control-click" : "");
        const auto headers = sections (catcher.last().menu);
        EXPECT_NE (std::find (headers.begin(), headers.end(), "[LANDSCAPE]"), headers.end()) << "not the window menu";
    }
    ASSERT_TRUE (choose (catcher.last().menu, "1993"));
    EXPECT_EQ (glass.mode(), 1);
    const auto kept = juce::JSON::parse (wendmark::appkit::SettingsStore::forProduct (console.processor.getProduct()).settingsFile());
    EXPECT_EQ (kept.getProperty ("landscape", {}).toString(), "1993");

    const auto controls = faceControls (console, glass);
    EXPECT_GT (controls.size(), 20u);
    for (auto* control : controls)
    {
        const auto at = pressPoint (console, *control);
        if (! at)
            continue; // hidden by an earlier menu's action
        const Sound before (console.processor);
        EXPECT_TRUE (popupAt (*at, false)) << describe (*control) << " opened no menu";
        EXPECT_TRUE (Sound (console.processor) == before) << describe (*control) << " moved";
    }
    // The last release is in once a further press has come through.
    const Sound after (console.processor);
    EXPECT_TRUE (popupAt (*glassPoint, false));
    EXPECT_TRUE (Sound (console.processor) == after) << "the last control moved on its release";
}
} // namespace kestrune::testing::console
