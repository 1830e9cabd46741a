// Edition A's editor in a window of its own on the test's virtual screen, played as a user plays
// it: pointer clicks and key presses made by the X server itself (its test extension), which reach
// the editor through the window's peer and the framework's keyboard focus.
#include "EditorFixture.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include <gtest/gtest.h>

#include <map>

#include <X11/keysym.h>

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
