#include "kit/FaceFocus.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
// An editor in a window beside a focusable button of the window's own, a sheet that may lie over
// the editor's face, and a second window.
struct Windows
{
    Windows()
    {
        window.addAndMakeVisible (editor);
        window.addAndMakeVisible (button);
        editor.addAndMakeVisible (knob);
        editor.addChildComponent (sheet);
        sheet.addAndMakeVisible (sheetField);
        other.addAndMakeVisible (otherButton);
    }

    juce::Component window, editor, knob, sheet, other;
    juce::TextButton button { "Options" }, sheetField { "field" }, otherButton { "other" };
};
} // namespace

// Where the keyboard focus may stay and where the keeper takes it to the holder: the window around
// the editor and any component of that window beside the editor (whose keys never reach the face)
// lose it; a component inside the holder, and focus in another window (a dialog, a menu), keep it.
TEST (FaceFocus, takesTheFocusFromTheEditorsOwnWindowAndItsComponentsButNotFromAnotherWindow)
{
    Windows w;
    bool sheetOpen = false;
    const FaceFocus keeper (w.editor, [&] { return sheetOpen ? &w.sheet : nullptr; });

    struct Case
    {
        const char* focused;
        juce::Component* component;
        bool movesWithoutSheet, movesUnderSheet;
    };
    const Case cases[] {
        { "nothing", nullptr, false, false },
        { "the editor", &w.editor, false, true },
        { "a control of the face", &w.knob, false, true },
        { "the sheet", &w.sheet, false, false },
        { "a field of the sheet", &w.sheetField, false, false },
        { "the window around the editor", &w.window, true, true },
        { "a button of the window beside the editor", &w.button, true, true },
        { "another window", &w.other, false, false },
        { "a button of another window", &w.otherButton, false, false },
    };
    for (const bool underSheet : { false, true })
    {
        sheetOpen = underSheet;
        EXPECT_EQ (&keeper.holder(), underSheet ? &w.sheet : &w.editor);
        for (const auto& c : cases)
            EXPECT_EQ (keeper.shouldMoveFrom (c.component), underSheet ? c.movesUnderSheet : c.movesWithoutSheet)
                << c.focused << (underSheet ? " under the sheet" : "");
    }
}
