// Edition A's editor in a window of its own on the test's virtual screen, played as a user plays
// it: pointer clicks and key presses made by the X server itself (its test extension), which reach
// the editor through the window's peer and the framework's keyboard focus.
#include "EditorFixture.h"
#include "GoldenImage.h"
#include "LetteringRecorder.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include "faceplate/BlockMenus.h"
#include "faceplate/EditorMenus.h"
#include "faceplate/GuardRail.h"
#include "faceplate/Knob.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <X11/keysym.h>

using namespace kestruneamp;
using kestrune::testing::pumpMessages;

namespace
{
// The server's pointer and keys, each event given 150 ms to come through.
class PacedInput
{
public:
    bool ready() const { return input.ready(); }
    void click (juce::Point<int> screen)
    {
        input.click (screen);
        pumpMessages (150);
    }
    void focus (void* window)
    {
        input.focus (window);
        pumpMessages (150);
    }
    void press (unsigned long key)
    {
        input.press (key);
        pumpMessages (150);
    }
    // The server's input itself, for a test that waits for what each event causes.
    kestrune::testing::ServerInput& server() { return input; }

private:
    kestrune::testing::ServerInput input;
};

// The editor shown at the top-left corner of the screen, its window given the keyboard.
struct ShownEditor
{
    explicit ShownEditor (PacedInput& input)
    {
        editor.addToDesktop (0);
        editor.setTopLeftPosition (0, 0);
        editor.setVisible (true);
        kestrune::testing::runMessagesUntil ([this] { return editor.isShowing() && editor.getPeer() != nullptr; }, 5000);
        pumpMessages (300);
        input.focus (editor.getWindowHandle());
    }
    ~ShownEditor() { editor.removeFromDesktop(); }

    std::map<juce::String, float> valuesBesidesTheCabinets() const
    {
        std::map<juce::String, float> values;
        for (auto* parameter : fixture.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ! ranged->paramID.startsWith ("cab_"))
                values[ranged->paramID] = ranged->getValue();
        return values;
    }

    kestrune::testing::EditorFixture fixture;
    kestruneamp::AmpEditor& editor = fixture.open();
};
} // namespace

// Wherever the user clicks into the faceplate, Left and Right then step the cabinet (each step
// asks for a cabinet render) and move nothing else, "g" switches the gate and "2" picks register B.
TEST (AmpEditorKeys, afterAClickTheArrowsStepTheCabinetAndTheLettersAndDigitsStillWork)
{
    constexpr int keyWait = 30000;
    PacedInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    ShownEditor shown (input);
    auto& faceplate = shown.editor.faceplateView();
    auto& processor = shown.fixture.processor;

    struct Place
    {
        const char* name;
        juce::Component* component;
        juce::Point<int> at;
    };
    const Place places[] {
        { "the faceplate between the rows", &faceplate, { faceplate.getWidth() / 2, 188 } },
        { "the AMP block's knob", &faceplate.ampPanel(), { 60, 70 } },
        { "the cabinet's wave", &faceplate.cabinetBlock().wave(), { 20, 20 } },
        { "the COMP block", faceplate.compBlock(), { 60, 100 } },
    };
    for (const auto& place : places)
    {
        input.click (place.component->localPointToGlobal (place.at));
        const auto values = shown.valuesBesidesTheCabinets();
        const auto before = processor.requestedCabGeneration();
        // Each wait ends as soon as the key has arrived; the virtual screen's input can take seconds
        // to come through on a loaded machine (or under the address sanitizer).
        const auto stepped = [&processor] (int count) {
            return kestrune::testing::runMessagesUntil ([&] { return processor.requestedCabGeneration() >= count; }, keyWait);
        };
        input.press (XK_Right);
        EXPECT_TRUE (stepped (before + 1)) << "Right after a click on " << place.name;
        input.press (XK_Left);
        EXPECT_TRUE (stepped (before + 2)) << "Left after a click on " << place.name;
        pumpMessages (100);
        EXPECT_EQ (processor.requestedCabGeneration(), before + 2) << "after a click on " << place.name;
        EXPECT_EQ (shown.valuesBesidesTheCabinets(), values) << "the arrows moved a control after a click on " << place.name;
    }

    const auto gate = shown.fixture.value ("gate_on");
    input.press (XK_g);
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return shown.fixture.value ("gate_on") != gate; }, keyWait));
    input.press (XK_2);
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.workspace().activeSlot() == 1; }, keyWait));
}

namespace
{
// Counts the releases the framework has taken in from the server.
struct Releases : juce::MouseListener
{
    Releases() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
    ~Releases() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }
    void mouseUp (const juce::MouseEvent&) override { ++count; }
    int count = 0;
};

// Every text field that took the keyboard, named by where it stood: typed entry that started.
struct TypingWatch : juce::FocusChangeListener
{
    TypingWatch() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~TypingWatch() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
    void globalFocusChanged (juce::Component* focused) override
    {
        if (dynamic_cast<juce::TextEditor*> (focused) != nullptr)
            started.push_back (typeid (*focused->getParentComponent()).name());
    }
    std::vector<std::string> started;
};

bool anyTextFieldShowing (juce::Component& root)
{
    for (auto* child : root.getChildren())
        if ((dynamic_cast<juce::TextEditor*> (child) != nullptr && child->isShowing()) || anyTextFieldShowing (*child))
            return true;
    return false;
}

// Every component under the root of the type that shows, in the order of the tree.
template <typename Type>
std::vector<Type*> showingUnder (juce::Component& root)
{
    std::vector<Type*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && child->isShowing())
                found.push_back (typed);
            walk (*child);
        }
    };
    walk (root);
    return found;
}

// A point of the component where the window's hit-testing finds the component itself (not a child),
// tried on a grid after its centre; none when it is covered everywhere.
std::optional<juce::Point<int>> surfacePoint (juce::Component& window, juce::Component& component)
{
    const auto area = component.getLocalBounds();
    std::vector<juce::Point<int>> candidates { area.getCentre() };
    for (int y = 3; y < area.getHeight(); y += 6)
        for (int x = 3; x < area.getWidth(); x += 6)
            candidates.emplace_back (x, y);
    for (const auto p : candidates)
        if (window.getComponentAt (window.getLocalPoint (&component, p)) == &component)
            return p;
    return std::nullopt;
}
} // namespace

// The blocks of edition A's faceplate and the value fields in them, each given a right click and
// a left click with the control key: either opens exactly the block's menu, and neither starts
// typed entry. Afterwards the AMP block's low-pass standard still reads "FINGERS" whole wherever
// the window repaints beside it, and "SLAP" alone once chosen.
TEST (AmpEditorKeys, popupClicksOnEveryBlockAndValueFieldOpenTheBlockMenuAndNeverStartTyping)
{
    constexpr int eventWait = 30000; // each wait ends as soon as its event is in
    PacedInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    kestrune::testing::MenuCatcher catcher;
    ShownEditor shown (input);
    auto& editor = shown.editor;
    auto& processor = shown.fixture.processor;
    auto& faceplate = editor.faceplateView();
    Releases releases;
    TypingWatch typing;

    // The block menus of the faceplate; the gate's and the limiter's are their own.
    const auto menuOf = [&] (const juce::String& label) {
        if (label == "GATE")
            return kestrune::testing::menuLines (editor.gateConsoleView().buildMenu());
        if (label == "LIMIT")
            return kestrune::testing::menuLines (editormenus::limiterMenu (processor));
        return kestrune::testing::menuLines (bass::menuFor (processor.parameters(), label).menu);
    };
    const std::pair<const char*, juce::Component*> blocks[] {
        { "GATE", &faceplate.gateBlock() },
        { "COMP", faceplate.compBlock() },
        { "OCTAVE", faceplate.octaveBlock() },
        { "ENVELOPE", faceplate.envelopeBlock() },
        { "AMP", &faceplate.ampPanel() },
        { "CHORUS", faceplate.chorusBlock() },
        { "DELAY", &faceplate.delayBlock() },
        { "REVERB", &faceplate.reverbBlock() },
        { "CAB IR", &faceplate.cabinetBlock() },
        { "LIMIT", &faceplate.limitBlock() },
    };

    struct Place
    {
        std::string what;
        const char* block;
        juce::Component* component;
        juce::Point<int> at;
    };
    std::vector<Place> places;
    for (const auto& [label, block] : blocks)
    {
        ASSERT_NE (block, nullptr) << label;
        ASSERT_TRUE (block->isShowing()) << label;
        const auto surface = surfacePoint (editor, *block);
        ASSERT_TRUE (surface.has_value()) << "no bare surface on the " << label << " block";
        places.push_back ({ std::string (label) + " block", label, block, *surface });
        // The value fields the block holds: its first and its last knob's value, its first rail's.
        const auto knobs = showingUnder<Knob::ValueField> (*block);
        for (auto* field : { knobs.empty() ? nullptr : knobs.front(), knobs.size() > 1 ? knobs.back() : nullptr })
            if (field != nullptr)
                places.push_back ({ std::string (label) + " knob value", label, field, field->getLocalBounds().getCentre() });
        for (auto* rail : showingUnder<GuardRail> (*block))
            if (rail->faderStyle && rail->valueStrip && rail->decimals >= 0)
            {
                places.push_back ({ std::string (label) + " rail value", label, rail, { rail->getWidth() / 2, rail->getHeight() - 8 } });
                break;
            }
    }
    places.push_back ({ "DELAY time", "DELAY", &faceplate.delayBlock().timeField, faceplate.delayBlock().timeField.getLocalBounds().getCentre() });

    for (const auto& place : places)
    {
        auto& component = *place.component;
        auto* hit = editor.getComponentAt (editor.getLocalPoint (&component, place.at));
        ASSERT_TRUE (hit == &component || component.isParentOf (hit)) << place.what << " is covered";
        for (const bool withControl : { false, true })
        {
            SCOPED_TRACE (place.what + (withControl ? ", control-click" : ", right click"));
            const auto menus = catcher.shown.size();
            const auto ups = releases.count;
            const auto typed = typing.started.size();
            input.server().click (component.localPointToGlobal (place.at), withControl ? 1 : 3, withControl);
            const bool opened = kestrune::testing::runMessagesUntil ([&] { return catcher.shown.size() > menus && releases.count > ups; }, eventWait);
            EXPECT_TRUE (opened) << "no menu opened";
            if (opened)
            {
                EXPECT_EQ (catcher.shown.size(), menus + 1);
                EXPECT_EQ (kestrune::testing::menuLines (catcher.last().menu), menuOf (place.block));
            }
            EXPECT_EQ (typing.started.size(), typed) << "typed entry started";
            EXPECT_FALSE (anyTextFieldShowing (editor));
            editor.grabKeyboardFocus();
        }
    }
    EXPECT_TRUE (typing.started.empty()) << "typed entry started in " << typing.started.front();

    // The low-pass standard's word after the walk. The framework paints a repaint as the window's
    // painting clipped to the repainted area, each component only where its bounds meet that area:
    // the area under the word left of its selector (where a neighbour's hover repaints), and the
    // selector when the word changes (where it was and where it is), paint the word whole.
    auto& style = faceplate.ampPanel().eqSection().lpfSlope;
    const auto inEditor = [&] (juce::Rectangle<int> bounds) { return editor.getLocalArea (style.getParentComponent(), bounds); };
    const auto painting = [&] { return editor.createComponentSnapshot (editor.getLocalBounds()); };
    const auto repainted = [&] (juce::Image window, juce::Rectangle<int> area) {
        window = window.createCopy();
        juce::Graphics g (window);
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, true);
        return window;
    };
    // Where the word's glyphs lie, wherever the selector lets them run.
    const auto wordArea = [&] {
        const auto room = style.getLocalBounds().toFloat().expanded (200.0f);
        kestrune::testing::LetteringRecorder recorder (room);
        recorder.startPainting (&style, {}, room);
        juce::Graphics g (recorder);
        style.paint (g);
        juce::Rectangle<float> ink;
        for (const auto& glyph : recorder.glyphs)
            ink = ink.isEmpty() ? glyph.ink : ink.getUnion (glyph.ink);
        return editor.getLocalArea (&style, ink.getSmallestIntegerContainer().expanded (1));
    };
    const auto sameIn = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area) {
        return kestrune::testing::differingPixels (a.getClippedImage (area), b.getClippedImage (area), 24) == 0;
    };

    const auto fingers = wordArea();
    const auto given = inEditor (style.getBounds().withTrimmedLeft (style.reachLeft()));
    ASSERT_LT (fingers.getX(), given.getX()) << "the word fits its selector";
    const auto whole = painting();
    EXPECT_TRUE (sameIn (repainted (whole, fingers.withRight (given.getX())), whole, fingers)) << "a repaint beside the selector cut its word";

    const auto before = inEditor (style.getBounds());
    shown.fixture.set ("bass_lpf", 1.0f);
    EXPECT_TRUE (sameIn (repainted (whole, before.getUnion (inEditor (style.getBounds()))), painting(), fingers.getUnion (wordArea())))
        << "letters of the word before stayed";
}

namespace
{
// The showing text button with the text under the root, in the order of the tree.
juce::TextButton* buttonIn (juce::Component& root, const juce::String& text)
{
    for (auto* button : showingUnder<juce::TextButton> (root))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

// The faceplate's own windows that take the X keyboard focus as they open, each closed as the user
// closes it, on a screen without a window manager: once the window is gone the editor's window has
// the focus back (nothing else gives it), and a register key acts wherever the pointer is.
TEST (AmpEditorKeys, theKeysActAfterTheWholeScreenScopeAndTheNewFolderPromptClose)
{
    constexpr int eventWait = 30000; // each wait ends as soon as its event is in
    PacedInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    ShownEditor shown (input);
    auto& editor = shown.editor;
    auto& server = input.server();
    const auto clickOn = [&server] (juce::Component& c, juce::Point<int> at) { server.click (c.localPointToGlobal (at)); };
    const auto centreOf = [] (const juce::Component& c) { return c.getLocalBounds().getCentre(); };
    // The window in front with the keyboard: one of ours besides the editor's.
    const auto ownWindowFocused = [&editor] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &editor && c->isShowing() && c->getPeer() != nullptr && c->getPeer()->isFocused())
                return true;
        return false;
    };

    auto& panel = editor.faceplateView().ampPanel();
    auto& setup = editor.setupPanelView();
    const struct
    {
        const char* window;
        std::function<void()> open, close;
    } windows[] {
        { "the whole-screen scope, closed with Escape",
          // As its item in the picture's menu opens it (the menu's hand-back has its own tests).
          [&] { panel.openTheater(); },
          [&] { server.press (XK_Escape); } },
        { "the IR list's new-folder prompt, cancelled",
          [&] {
              clickOn (editor.topBar().settingsButton, centreOf (editor.topBar().settingsButton));
              ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return setup.isShowing(); }, eventWait));
              clickOn (setup, setup.topPages().front().tab.getCentre()); // LIBRARY
              const auto& irTab = setup.libraryPages().back();           // IR
              clickOn (setup, (irTab.tab + setup.libraryPage().getPosition()).getCentre());
              ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return irTab.page->isShowing(); }, eventWait));
              auto* newFolder = buttonIn (*irTab.page, juce::String::fromUTF8 ("New folder\xe2\x80\xa6"));
              ASSERT_NE (newFolder, nullptr);
              clickOn (*newFolder, centreOf (*newFolder));
          },
          [&] {
              auto* prompt = juce::Component::getCurrentlyModalComponent();
              auto* cancel = prompt != nullptr ? buttonIn (*prompt, "Cancel") : nullptr;
              ASSERT_NE (cancel, nullptr);
              clickOn (*cancel, centreOf (*cancel));
          } },
    };
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    const auto away = screen.getBottomRight() - juce::Point<int> (1, 1);
    ASSERT_FALSE (editor.getScreenBounds().contains (away));
    auto& workspace = shown.fixture.processor.workspace();
    for (const auto& [window, open, close] : windows)
    {
        SCOPED_TRACE (window);
        open();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil (ownWindowFocused, eventWait)) << "it did not open with the keyboard";
        close();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return kestrune::testing::windowsShownBesides (editor) == 0; }, eventWait))
            << "it did not close";
        server.move (away);
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.getPeer()->isFocused(); }, eventWait))
            << "the editor's window did not get the X keyboard focus back";
        const int slot = workspace.activeSlot() == 2 ? 1 : 2;
        server.press (static_cast<unsigned long> (XK_1 + slot));
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { return workspace.activeSlot() == slot; }, eventWait)) << "the key did not act";
    }
}
