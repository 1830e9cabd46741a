#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace kestruneamp::standalone
{
// Where the X server has a top-level window now: its top-left corner in the desktop's logical
// coordinates, asked over a connection of its own; nothing when the window has no native window or
// the server does not answer. The framework's own copy of the place (the component's position)
// follows a move only once its message loop has handled the server's notice of it, and while a
// console's scene plays the loop comes round to that notice late (seen from a tenth of a second to
// more than six): an interrupt that ended the application meanwhile stored the old place. Message
// thread.
std::optional<juce::Point<int>> placeOnScreen (const juce::Component& window);
} // namespace kestruneamp::standalone
