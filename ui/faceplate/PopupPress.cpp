#include "PopupPress.h"

#include "BlockFrame.h"

namespace kestruneamp
{
bool PopupPress::press (juce::Component& control, const juce::MouseEvent& e)
{
    popup = isPopupClick (e);
    if (! popup)
        return false;
    if (auto* block = control.findParentComponentOfClass<BlockFrame>(); block != nullptr && ! block->rightClicksRegistered)
        block->mouseDown (e.getEventRelativeTo (block));
    return true;
}

void ValueLabel::mouseDown (const juce::MouseEvent& e)
{
    if (! popups.press (*this, e))
        juce::Label::mouseDown (e);
}

void ValueLabel::mouseUp (const juce::MouseEvent& e)
{
    if (! popups.release())
        juce::Label::mouseUp (e);
}
} // namespace kestruneamp
