#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
// The scroll bars of a viewport in the editor's colours instead of the framework's blue: 8 px,
// a thumb in the accent at alpha 0x99 and no track of their own. Message thread only.
void themeScrollBars (juce::Viewport& viewport);
} // namespace kestruneamp
