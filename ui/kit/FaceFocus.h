#pragma once

#include "HeldInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
// Keeps an editor's keyboard focus where its keys act. A window that gains the focus keeps it
// itself (or hands it back to whatever held it before), and a button of the window takes it when
// clicked; neither answers the editor's keys. So the keeper gives the focus to its holder, the face
// (or the sheet over it), whenever it lands on the window around the editor or on one of the
// window's own components beside the editor, and, while the holder is not the editor itself, when
// it lands anywhere else in the editor. The holder also takes the focus 300 ms after the keeper is
// made, once the editor shows (a timer the keeper owns, so none outlives it). Focus in another
// window (a dialog, a menu) is left alone, by that first take as well. While it lives, events the
// X library holds back from the message loop are let through (HeldInputWatch), so that no key
// waits on its way to the holder.
// Lives as long as the editor it watches; message thread.
class FaceFocus : private juce::FocusChangeListener
{
public:
    // holder: the component the keys should reach now; the editor itself when empty or null.
    FaceFocus (juce::Component& editor, std::function<juce::Component*()> holder = {});
    ~FaceFocus() override;

    // The component that should hold the focus now.
    juce::Component& holder() const;
    // Whether focus on this component belongs to the holder instead (null: nothing holds the focus).
    bool shouldMoveFrom (const juce::Component* focused) const;
    // Gives the holder the focus when it shows and the focus is not inside it already, nor in
    // another window.
    void take();

private:
    void globalFocusChanged (juce::Component* focused) override;

    // The holder's first take, once, 300 ms after the keeper is made.
    class Opening : public juce::Timer
    {
    public:
        explicit Opening (FaceFocus& keeper) : owner (keeper) {}
        ~Opening() override;
        void timerCallback() override;

    private:
        FaceFocus& owner;
    };

    juce::Component& editor;
    std::function<juce::Component*()> holderOf;
    Opening opening { *this };
    HeldInputWatch heldInput;

    JUCE_DECLARE_NON_COPYABLE (FaceFocus)
};

// The keyboard's way back to the window a menu or dialog of ours came from, made as it opens. The
// popup window a pick is clicked in takes the X keyboard focus with the click, and a dialog's window
// takes it as it opens; when it closes, the focus falls back to the root window, where it stays
// unless a window manager hands it on (none does in kiosk sessions, some remote desktops or a bare
// virtual screen), and no key reaches us. Called once the popup or dialog is gone, it gives the
// window the X focus back when it went nowhere, and the keyboard to what held it when the popup
// opened (else the window, whose editor's keeper passes it on). A focus that went to another window
// (a dialog opened on the answer, say) is left there. Message thread.
class KeyboardReturn
{
public:
    // from: the component the popup belongs to; null: the one holding the keyboard now, else the
    // one under the mouse (a popup opens on a click).
    explicit KeyboardReturn (juce::Component* from = nullptr);

    // At once: for a menu, whose window the framework has hidden when the menu's callback runs.
    void operator()() const;
    // Once the message being handled is done: for a dialog's callback, which the framework runs
    // before it deletes the dialog's window, while that window still holds the X focus.
    void afterClosing() const;
    // Whichever way the window (in its modal state now) closes, afterClosing.
    void whenClosed (juce::Component& modalWindow) const;

private:
    juce::Component::SafePointer<juce::Component> origin, heldBefore;
};
} // namespace kestruneamp
