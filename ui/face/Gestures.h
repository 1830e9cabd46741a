#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

// The gesture rules the face kit's value widgets share: a popup click goes to the popup callback
// alone, a value changes only by at least 1e-6 and is then repainted and reported, and a double
// click or a wheel step is a gesture of its own. Message thread.
namespace kestruneamp::face
{
// Hands a popup click (right button or control key) to the callback when it is set; true when it
// took the press.
inline bool tookPopup (const juce::MouseEvent& e, const std::function<void()>& onPopup)
{
    if (! e.mods.isPopupMenu() || ! onPopup)
        return false;
    onPopup();
    return true;
}

// Stores the new value when it differs from the old by at least 1e-6, repaints the widget and
// reports the value; nothing otherwise.
inline void changeValue (juce::Component& widget, float& value, float newValue, const std::function<void (float)>& onChange)
{
    if (std::abs (newValue - value) < 1.0e-6f)
        return;
    value = newValue;
    widget.repaint();
    if (onChange)
        onChange (value);
}

// A whole gesture around one change: start, the change, end.
template <typename Change>
void wholeGesture (const std::function<void()>& onDragStart, const std::function<void()>& onDragEnd, Change&& change)
{
    if (onDragStart)
        onDragStart();
    change();
    if (onDragEnd)
        onDragEnd();
}
} // namespace kestruneamp::face
