#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
// A popup click, in both editor families: the right button, or the control key with the left one
// (the framework's popup flag on Linux holds the right button alone).
inline bool isPopupClick (const juce::MouseEvent& event)
{
    return event.mods.isPopupMenu() || (event.mods.isCtrlDown() && event.mods.isLeftButtonDown());
}
} // namespace kestruneamp
