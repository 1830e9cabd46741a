#include "PlaceItems.h"

namespace kestruneamp
{
void addPlaceItems (juce::PopupMenu& menu, const juce::RangedAudioParameter& placement)
{
    const bool after = placement.getValue() > 0.5f;
    menu.addSectionHeader ("PLACE");
    menu.addItem (placePreItemId, "PRE, before the cabinet", true, ! after);
    menu.addItem (placePostItemId, "POST, after the cabinet", true, after);
}

bool applyPlaceResult (juce::RangedAudioParameter& placement, int result)
{
    if (result != placePreItemId && result != placePostItemId)
        return false;
    // Written directly so the gesture is sent even when the value does not change.
    placement.beginChangeGesture();
    placement.setValueNotifyingHost (result == placePreItemId ? 0.0f : 1.0f);
    placement.endChangeGesture();
    return true;
}
} // namespace kestruneamp
