#pragma once

#include "kit/PopupClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

// The gesture rules the face kit's controls share: a popup click never moves a control (it opens
// the control's own menu, or goes on to the face beneath), a value changes only by at least 1e-6
// and is then repainted and reported, and a double click or a wheel step is a gesture of its own.
// Message thread.
namespace kestruneamp::face
{
// What a popup click on a control without a menu of its own goes on to: the same click on the face
// beneath the control, at the given screen position. The console is one; a control finds the
// nearest among its parents.
class PopupBeneath
{
public:
    virtual ~PopupBeneath() = default;
    virtual void popupBeneath (juce::Point<float> screenPosition) = 0;
};

// Hands a popup click on the control to the face beneath it, when the control lies on one.
inline void passPopupOn (juce::Component& control, juce::Point<float> screenPosition)
{
    if (auto* beneath = control.findParentComponentOfClass<PopupBeneath>())
        beneath->popupBeneath (screenPosition);
}

// Takes a popup click on a control: it goes to the control's own menu when the control has one,
// else on to the face beneath; true when the press was a popup click (the control then does
// nothing more with it).
inline bool tookPopup (juce::Component& control, const juce::MouseEvent& e, const std::function<void()>& onPopup)
{
    if (! isPopupClick (e))
        return false;
    if (onPopup)
        onPopup();
    else
        passPopupOn (control, control.localPointToGlobal (e.getEventRelativeTo (&control).position));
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
