// A seam: the console's menus, the tap tempo, the preset and cabinet commands and the cabinet
// panel come with the console menus, which replace this file. Until then each entry point does
// nothing and the ones that answer say false.
#include "Console.h"

namespace kestruneamp::face
{
void Console::addChoice (juce::PopupMenu& menu, const juce::String& text, bool ticked, std::function<void (Console&)> action,
                         bool enabled)
{
    juce::ignoreUnused (menu, text, ticked, action, enabled);
}

void Console::showSheet (std::unique_ptr<juce::Component> content)
{
    juce::ignoreUnused (content);
}

void Console::sayForAMoment (juce::Point<float> at, const juce::String& text)
{
    juce::ignoreUnused (at, text);
}

void Console::refreshDelayReadout() {}
void Console::showTunerMenu() {}
void Console::showInputMenu() {}
void Console::showOutputMenu() {}

bool Console::addInputLines (juce::PopupMenu& menu, bool withHeader)
{
    juce::ignoreUnused (menu, withHeader);
    return false;
}

void Console::toggleGate() {}
void Console::startGateLearn() {}
void Console::showGateMenu() {}

void Console::showRegisterMenu (int from)
{
    juce::ignoreUnused (from);
}

bool Console::smoothOutOfStep() const
{
    return false;
}

void Console::resyncHistory()
{
    historyPosted = false;
}

void Console::showSettingsMenu() {}

void Console::setDriveSteps (bool steps)
{
    juce::ignoreUnused (steps);
}

void Console::applyDriveSteps() {}
void Console::showDrawnCabs() {}
void Console::showCabs() {}
void Console::cabinetsChanged() {}
void Console::showPresetMenu() {}
void Console::showDriveMenu() {}
void Console::saveCapture() {}
void Console::tap() {}

void Console::tapHover (bool entered)
{
    juce::ignoreUnused (entered);
}

void Console::showDelayMenu() {}
void Console::showReverbMenu() {}
void Console::refreshReverbCaption() {}
void Console::endTap() {}
void Console::chooseCabsToAdd() {}
void Console::saveCab() {}
void Console::renameCab() {}
void Console::removeCab() {}
} // namespace kestruneamp::face
