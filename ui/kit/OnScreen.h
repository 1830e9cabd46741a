#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
// Whether the component shows on the screen, as juce::Component::isShowing answers: it and each of
// its parents visible, up to a window that is not minimised. The framework asks the X server
// whether the window is minimised on every call, a round trip of the message thread; the views
// that ask on every tick of their timers (a dozen at 30 Hz in edition A's editor) take the
// window's answer from the last tenth of a second instead. Message thread.
bool showsOnScreen (const juce::Component& component);
} // namespace kestruneamp
