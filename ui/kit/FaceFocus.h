#pragma once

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
// made, once the editor shows. Focus in another window (a dialog, a menu) is left alone. Lives as
// long as the editor it watches; message thread.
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
    // Gives the holder the focus when it shows and the focus is not inside it already.
    void take();

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& editor;
    std::function<juce::Component*()> holderOf;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FaceFocus)
    JUCE_DECLARE_NON_COPYABLE (FaceFocus)
};
} // namespace kestruneamp
