#include "FaceFocus.h"

namespace kestruneamp
{
FaceFocus::FaceFocus (juce::Component& editorToWatch, std::function<juce::Component*()> holder)
    : editor (editorToWatch), holderOf (std::move (holder))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    juce::Timer::callAfterDelay (300, [weak = juce::WeakReference<FaceFocus> (this)] {
        if (auto* keeper = weak.get())
            keeper->take();
    });
}

FaceFocus::~FaceFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component& FaceFocus::holder() const
{
    auto* chosen = holderOf ? holderOf() : nullptr;
    return chosen != nullptr ? *chosen : editor;
}

bool FaceFocus::shouldMoveFrom (const juce::Component* focused) const
{
    const auto& wanted = holder();
    if (focused == nullptr || focused == &wanted || wanted.isParentOf (focused))
        return false;
    const bool inEditor = focused == &editor || editor.isParentOf (focused);
    if (inEditor)
        return &wanted != &editor; // a sheet over the face: the face beneath never keeps the focus
    // The window around the editor, or a button of that window beside it.
    return focused->isParentOf (&editor) || focused->getTopLevelComponent() == editor.getTopLevelComponent();
}

void FaceFocus::take()
{
    auto& wanted = holder();
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (wanted.isShowing() && focused != &wanted && ! wanted.isParentOf (focused))
        wanted.grabKeyboardFocus();
}

void FaceFocus::globalFocusChanged (juce::Component* focused)
{
    if (holder().isShowing() && shouldMoveFrom (focused))
        holder().grabKeyboardFocus();
}
} // namespace kestruneamp
