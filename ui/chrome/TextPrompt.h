#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wendmark::appkit
{
// Opens a modal prompt with a title, a text field "v" holding the initial text (all of it
// selected on focus), and the buttons OK (Return) and Cancel (Escape); returns at once. On OK the
// text, trimmed at both ends, goes to the callback when anything is left; Cancel, Escape and a
// blank text call nothing. The callback runs at most once, later, on the message thread. The
// window deletes itself when dismissed; the returned pointer lets an owner dismiss it first
// (dismissing it through the pointer calls nothing). An associated component (the editor that asks)
// places the window over it rather than in the middle of the screen.
juce::Component::SafePointer<juce::AlertWindow> textPrompt (const juce::String& title, const juce::String& initialText,
                                                            std::function<void (const juce::String&)> callback,
                                                            juce::Component* associated = nullptr);
} // namespace wendmark::appkit
