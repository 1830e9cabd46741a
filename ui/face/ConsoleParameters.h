#pragma once

#include "processor/AmpProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the console's menus and commands share: a parameter read and written in its own units,
// with a parameter the edition lacks read as 0 and left alone, and the way a menu is shown at the
// mouse. Message thread.
namespace kestruneamp::face
{
// The parameter's value in its own units; 0 when the processor has no such parameter.
inline float parameterValue (const AmpProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.parameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

// Sets the parameter to a value in its own units, the host told; nothing without the parameter.
inline void setParameterValue (AmpProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.parameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The catalog's display name of a featured cabinet (bass catalog first); empty for a name in
// neither catalog.
juce::String catalogDisplayName (const juce::String& name);

// Shows the menu at the mouse, asynchronously; the chosen item runs its own action.
void showAtMouse (const juce::PopupMenu& menu);

// An item in the console's colour.
juce::PopupMenu::Item consoleItem (const juce::String& text, int id, bool ticked, bool enabled);
} // namespace kestruneamp::face
