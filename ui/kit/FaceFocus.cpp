#include "FaceFocus.h"

namespace kestruneamp
{
FaceFocus::FaceFocus (juce::Component& editorToWatch, std::function<juce::Component*()> holder)
    : editor (editorToWatch), holderOf (std::move (holder))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    opening.startTimer (300);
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
    // A dialog or menu in another window keeps the keyboard: on a busy machine the first take comes
    // late, after the user may have opened one.
    if (focused != nullptr && focused->getTopLevelComponent() != editor.getTopLevelComponent())
        return;
    if (wanted.isShowing() && focused != &wanted && ! wanted.isParentOf (focused))
        wanted.grabKeyboardFocus();
}

FaceFocus::Opening::~Opening()
{
    stopTimer();
}

void FaceFocus::Opening::timerCallback()
{
    stopTimer();
    owner.take();
}

void FaceFocus::globalFocusChanged (juce::Component* focused)
{
    if (holder().isShowing() && shouldMoveFrom (focused))
        holder().grabKeyboardFocus();
}

KeyboardReturn::KeyboardReturn (juce::Component* from)
    : origin (from), heldBefore (juce::Component::getCurrentlyFocusedComponent())
{
    if (origin != nullptr)
        return;
    origin = heldBefore != nullptr ? heldBefore.getComponent() : juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

void KeyboardReturn::operator()() const
{
    auto* from = origin.getComponent();
    if (from == nullptr || ! from->isShowing())
        return;
    auto& window = *from->getTopLevelComponent();
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;
    if (keyboardFocusIsNowhere())
        peer->grabFocus();
    if (! peer->isFocused() || window.hasKeyboardFocus (true))
        return;
    auto* before = heldBefore.getComponent();
    const bool beforeStays = before != nullptr && before->isShowing() && (before == &window || window.isParentOf (before));
    (beforeStays ? *before : window).grabKeyboardFocus();
}

void KeyboardReturn::afterClosing() const
{
    juce::MessageManager::callAsync ([back = *this] { back(); });
}

void KeyboardReturn::whenClosed (juce::Component& modalWindow) const
{
    juce::ModalComponentManager::getInstance()->attachCallback (
        &modalWindow, juce::ModalCallbackFunction::create ([back = *this] (int) { back.afterClosing(); }));
}
} // namespace kestruneamp
