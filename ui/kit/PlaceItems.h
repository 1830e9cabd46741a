#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
// The items that place a time effect before or after the cabinet, shared by the faceplate's delay
// and reverb blocks and the consoles: the section header "PLACE", then 9001 "PRE, before the
// cabinet" (ticked while the placement parameter is not above 0.5) and 9002 "POST, after the
// cabinet" (ticked above 0.5). Message thread.
inline constexpr int placePreItemId = 9001;
inline constexpr int placePostItemId = 9002;

void addPlaceItems (juce::PopupMenu& menu, const juce::RangedAudioParameter& placement);

// What a place item's result does: 9001 writes 0 and 9002 writes 1 (normalised) as one gesture,
// whatever the current value; other results do nothing. True when the result was a place item.
bool applyPlaceResult (juce::RangedAudioParameter& placement, int result);
} // namespace kestruneamp
