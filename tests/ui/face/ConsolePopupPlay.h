#pragma once

#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include "face/Console.h"
#include "face/SlideSwitch.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"
#include "tables/Choices.h"
#include "windscreen/Windscreen.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <typeinfo>
#include <vector>

// A console edition's editor in a window of its own on the test's virtual screen, as the standalone
// application holds it (its OpenGL context drawing it), right-clicked as a user does: presses made
// by the X server itself, which reach the face through the window's peer and the framework's
// hit-testing, with the menus they open caught, and shown as well where a test must see what the
// user sees.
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

// A control with a menu of its own, or one that passes its popup click on to the face beneath, and
// what the click opens: the menu's heading (see `heading`), the caption the control's hover shows
// (empty when it has none: then only its highlight), and whether the control key with the left
// button is tried besides the right button.
struct MenuRow
{
    juce::Component* control = nullptr;
    std::string heading;
    juce::String hover;
    bool withControlToo = false;
};

// The rows every console edition shares, as the console's and the editions' descriptions give them:
// the console's controls with menus of their own (its gate and limiter legends where the edition
// shows them), the cabinet screen's menu, and the two filter switches with their frequencies and
// their hover texts, tried with the control key as well.
inline std::vector<MenuRow> sharedMenuRows (kestruneamp::face::Console& console, juce::Component& cabinetScreen,
                                            kestruneamp::cindral::SlideSwitch& lowCut, kestruneamp::cindral::SlideSwitch& highCut)
{
    std::vector<MenuRow> rows { { &console.driveKnob, "[DRIVE TURNS]" } };
    for (int i = 0; i < 4; ++i)
    {
        const auto letter = std::string (1, static_cast<char> ('A' + i));
        rows.push_back ({ console.registerKeys[static_cast<size_t> (i)].get(), "Copy " + letter + " to " + (i == 0 ? "B" : "A") });
    }
    rows.push_back ({ &console.inFader, "[IN  Left]" });
    rows.push_back ({ &console.outFader, "[LIMITER]" });
    rows.push_back ({ &console.presetLegend, "[No preset]" });
    for (auto* door : { &console.gateLegend, &console.outputLegend })
        if (door->isVisible() && ! door->getBounds().isEmpty())
            rows.push_back ({ door, door == &console.gateLegend ? "[GATE]" : "[LIMITER]" });
    rows.push_back ({ &cabinetScreen, "[CABINET]" });
    rows.push_back ({ &lowCut, "[5 STR]", kestruneamp::choices::bassHpfHelp, true });
    rows.push_back ({ &highCut, "[FINGERS]", kestruneamp::choices::bassLpfHelp, true });
    return rows;
}

// What `heading` gives for the window menu, which holds the window's sections alone.
inline const std::string theWindowMenu = "(the window menu)";

// A menu's heading, the first of its lines past the window menu's sections (the face's catch-all
// menu starts with them): a section header as "[title]", an item by its text.
inline std::string heading (const juce::PopupMenu& menu, const std::vector<std::string>& windowSections)
{
    bool inWindowSection = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        const auto line = item.isSectionHeader ? "[" + item.text.toStdString() + "]" : item.text.toStdString();
        if (item.isSectionHeader)
            inWindowSection = std::find (windowSections.begin(), windowSections.end(), line) != windowSections.end();
        if (! inWindowSection)
            return line;
    }
    return theWindowMenu;
}

// Whether the screen shows the component as it paints itself: 95 % of its pixels, read back from
// the X server at the screen's scale, within 8 steps of the component's own painting. A window
// covered by another (an OpenGL surface over the window's painting) shows something else.
inline bool screenShows (ServerInput& input, juce::Component& component)
{
    if (! component.isShowing() || component.getWidth() <= 0 || component.getHeight() <= 0)
        return false;
    const auto area = component.getScreenBounds();
    const auto onScreen = input.grab (area);
    if (! onScreen.isValid())
        return false;
    const auto scale = static_cast<float> (area.getWidth()) / static_cast<float> (component.getWidth());
    const auto own = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const int w = std::min (own.getWidth(), onScreen.getWidth()), h = std::min (own.getHeight(), onScreen.getHeight());
    int alike = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto a = own.getPixelAt (x, y), b = onScreen.getPixelAt (x, y);
            alike += std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
                     && std::abs (a.getBlue() - b.getBlue()) <= 8;
        }
    return w > 0 && h > 0 && alike >= w * h * 95 / 100;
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

// The console shown in a window of its own at the screen's top left at its current size, as the
// standalone application holds it; the window lets it go, without deleting it, when it closes.
struct ConsoleWindow
{
    explicit ConsoleWindow (juce::Component& console) : window ("console", juce::Colours::black, 0)
    {
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (&console, true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
    }
    ~ConsoleWindow() { window.clearContentComponent(); }

    juce::DocumentWindow window;
};

// Right-clicks the console, shown in a window at the screen's top left at its current size with its
// OpenGL context drawing it, as the standalone application shows it: the bare glass opens the window
// menu (so does a left click with the control key held). Then each row's control is clicked with
// its menu shown as the user gets it: the menu with the row's heading opens and the screen shows
// it, and once it is closed the control's hover shows again. Last, without the context (the clicks
// need no frames), the window menu's "1993" switches the glass to its software landscape and is
// kept in the settings file, and a right click on every face control opens a menu and moves nothing
// (the control key's press takes the same path in every widget of the kit).
inline void playPopupClicks (kestruneamp::face::Console& console, kestruneamp::tallowby::Windscreen& glass, juce::OpenGLContext& context,
                             const std::vector<MenuRow>& rows)
{
    constexpr int eventWait = 30000; // each wait ends as soon as its event is in
    ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    MenuCatcher catcher;
    // A plain still of the test's on the glass: the context builds no scene, and draws the face.
    glass.setStillSource ([] { return juce::Image (juce::Image::RGB, 16, 9, true); });
    const ConsoleWindow window (console);
    ASSERT_TRUE (runMessagesUntil ([&] { return console.isShowing() && console.getPeer() != nullptr && context.isAttached(); }, eventWait));

    // Presses at the face point, waiting for the menu each opens; false when none opened.
    const auto screenPoint = [&console] (juce::Point<int> facePoint) { return console.face.localPointToGlobal (facePoint); };
    const auto popupAt = [&] (juce::Point<int> facePoint, bool withControl) {
        const auto shown = catcher.shown.size();
        input.click (screenPoint (facePoint), withControl ? 1 : 3, withControl);
        return runMessagesUntil ([&] { return catcher.shown.size() > shown; }, eventWait);
    };

    const auto glassPoint = bareGlass (console, glass);
    ASSERT_TRUE (glassPoint.has_value()) << "no glass that no control covers";
    std::vector<std::string> windowSections;
    for (const bool withControl : { false, true })
    {
        ASSERT_TRUE (popupAt (*glassPoint, withControl)) << "the glass opened no menu" << (withControl ? " on a control-click" : "");
        windowSections = sections (catcher.last().menu);
        EXPECT_NE (std::find (windowSections.begin(), windowSections.end(), "[LANDSCAPE]"), windowSections.end()) << "not the window menu";
    }
    const auto windowMenu = catcher.last().menu;

    catcher.showToo = true;
    for (const auto& row : rows)
    {
        ASSERT_NE (row.control, nullptr);
        SCOPED_TRACE (describe (*row.control) + ", for " + row.heading);
        const auto at = pressPoint (console, *row.control);
        ASSERT_TRUE (at.has_value()) << "no point of it takes presses";
        for (const bool withControl : { false, true })
        {
            if (withControl && ! row.withControlToo)
                continue;
            const auto click = withControl ? " on a control-click" : "";
            const auto before = catcher.shown.size();
            ASSERT_TRUE (popupAt (*at, withControl)) << "no menu opened" << click;
            EXPECT_EQ (catcher.shown.size(), before + 1) << "more than one menu opened" << click;
            EXPECT_EQ (heading (catcher.last().menu, windowSections), row.heading) << click;
            EXPECT_TRUE (runMessagesUntil (
                [&input] {
                    auto* menu = juce::Component::getCurrentlyModalComponent();
                    return menu != nullptr && screenShows (input, *menu);
                },
                eventWait))
                << "the screen does not show the menu" << click;
            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (runMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, eventWait));
        }
        input.move (screenPoint (*glassPoint));
        ASSERT_TRUE (runMessagesUntil ([&row] { return ! row.control->isMouseOver (true); }, eventWait));
        input.move (screenPoint (*at));
        EXPECT_TRUE (runMessagesUntil (
            [&] {
                const auto& tag = console.nameTag;
                return row.control->isMouseOver (true) && (row.hover.isEmpty() || (tag.isVisible() && tag.text == row.hover));
            },
            eventWait))
            << "no hover after the menu: the caption reads \"" << console.nameTag.text << "\"";
    }
    catcher.showToo = false;

    context.detach();
    ASSERT_TRUE (choose (windowMenu, "1993"));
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
