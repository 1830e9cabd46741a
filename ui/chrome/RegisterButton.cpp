#include "RegisterButton.h"

#include <cmath>

namespace wendmark::appkit::chrome
{
RegisterButton::RegisterButton (int slotIndex)
    : juce::TextButton (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + slotIndex))), index (slotIndex)
{
}

void RegisterButton::mouseDown (const juce::MouseEvent& event)
{
    popupPress = event.mods.isPopupMenu() || event.mods.isCtrlDown();
    if (popupPress)
    {
        if (onPopup)
            onPopup();
        return;
    }
    juce::TextButton::mouseDown (event);
}

void RegisterButton::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging || popupPress)
        return;

    const auto moved = static_cast<int> (std::lround (event.getMouseDownPosition().toFloat().getDistanceFrom (event.position)));
    if (moved > 6)
    {
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        {
            dragging = true;
            setState (juce::Button::buttonNormal);
            container->startDragging (dragDescription (index), this, juce::ScaledImage(), false);
            return;
        }
    }
    juce::TextButton::mouseDrag (event);
}

void RegisterButton::mouseUp (const juce::MouseEvent& event)
{
    if (dragging)
    {
        dragging = false;
        return;
    }
    if (popupPress)
    {
        popupPress = false;
        return;
    }
    juce::TextButton::mouseUp (event);
}

void RegisterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const bool lit = getToggleState();

    if (lit)
    {
        g.setColour (colours.accent.withAlpha (static_cast<juce::uint8> (down ? 0xb2 : 0xff)));
        g.drawRoundedRectangle ({ 1.5f, 1.5f, w - 3.0f, h - 3.0f }, 4.0f, 1.5f);
    }
    else if (highlighted || down)
    {
        g.setColour (colours.text.withAlpha (static_cast<juce::uint8> (down ? 0x29 : 0x14)));
        g.fillRoundedRectangle ({ 1.0f, 1.0f, w - 2.0f, h - 2.0f }, 4.0f);
    }

    g.setColour (lit ? colours.strongText : highlighted ? colours.text
                                                        : colours.dimText);
    if (typeface != nullptr)
        g.setFont (juce::Font (typeface).withHeight (textHeight));
    else
        g.setFont (juce::Font (textHeight, juce::Font::bold));
    g.drawText (getButtonText(), getLocalBounds().toFloat(), juce::Justification::centred, false);

    if (hasHistory)
    {
        g.setColour (colours.mark.withAlpha (static_cast<juce::uint8> (disabledHere (*this) ? 0x66 : 0xf2)));
        g.fillEllipse (w - 7.0f, 3.0f, 4.0f, 4.0f);
    }

    if (dropHover)
    {
        g.setColour (colours.mark.withAlpha (static_cast<juce::uint8> (0xe6)));
        g.drawRoundedRectangle ({ 1.0f, 1.0f, w - 2.0f, h - 2.0f }, 4.0f, 2.0f);
    }
}

int RegisterButton::sourceIndex (const SourceDetails& details)
{
    const auto text = details.description.toString();
    if (! text.startsWith (dragPrefix))
        return -1;
    const auto digits = text.substring (static_cast<int> (std::strlen (dragPrefix)));
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() < 9 ? digits.getIntValue() : -1;
}

bool RegisterButton::isInterestedInDragSource (const SourceDetails& details)
{
    const auto from = sourceIndex (details);
    return from >= 0 && from != index;
}

void RegisterButton::setDropHover (bool hovering)
{
    dropHover = hovering;
    repaint();
}

void RegisterButton::itemDragEnter (const SourceDetails&) { setDropHover (true); }

void RegisterButton::itemDragExit (const SourceDetails&) { setDropHover (false); }

void RegisterButton::itemDropped (const SourceDetails& details)
{
    setDropHover (false);
    if (onDropFrom)
        onDropFrom (sourceIndex (details), index);
}
} // namespace wendmark::appkit::chrome
