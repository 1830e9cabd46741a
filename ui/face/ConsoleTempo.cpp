// The console's delay and reverb captions: the tap tempo on "DELAY" with its hover, the delay
// and reverb menus, and the reverb caption that follows the reverb type.
#include "Console.h"
#include "ConsoleParameters.h"

#include "kit/PlaceItems.h"
#include "kit/ShowMenuAsync.h"
#include "processor/AmpProcessor.h"
#include "tables/SharedTables.h"

namespace kestruneamp::face
{
namespace
{
// Shows the menu attached to its caption; the answer goes to the console while it exists.
void showAttached (Console& console, const juce::PopupMenu& menu, juce::Component& caption, void (Console::*answer) (int))
{
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&caption),
                   [weak = juce::WeakReference<Console> (&console), answer] (int chosen) {
                       if (auto* alive = weak.get())
                           (alive->*answer) (chosen);
                   });
}
} // namespace

void Console::tap()
{
    if (! tapEnabled)
        return;
    if (const auto bpm = tapTempo.tap (processor.workspace()); bpm && delayBpmAttachment != nullptr)
        delayBpmAttachment->setValueAsCompleteGesture (static_cast<float> (*bpm));
    tapLegend.flash();
    after.startTimer (2000);
}

void Console::endTap()
{
    if (! tapTempo.isActive())
        return;
    after.stopTimer();
    tapTempo.end (processor.workspace());
}

void Console::tapHover (bool entered)
{
    if (! entered)
    {
        nameTag.setText ({}, {});
        return;
    }
    const auto bounds = tapLegend.getBounds().toFloat();
    nameTag.setText (tapEnabled ? "TAP TEMPO" : "HOST TEMPO", { bounds.getCentreX(), bounds.getY() - 22.0f });
}

juce::PopupMenu Console::buildDelayMenu()
{
    const auto& divisions = tables::shared().choices.delayDivisions;
    const auto current = juce::roundToInt (parameterValue (processor, "delay_div"));
    juce::PopupMenu menu;
    for (int i = 0; i < divisions.size(); ++i)
        menu.addItem (consoleItem (divisions[i], i + 1, i == current, true));
    if (! isStandalone())
    {
        const auto tempo = processor.renderChain().hostTempo();
        menu.addSeparator();
        menu.addItem (consoleItem (tempo > 0.0f ? "HOST  " + juce::String (tempo, 1) + " BPM" : juce::String ("HOST  (no tempo)"), -1, false, false));
    }
    return menu;
}

void Console::showDelayMenu()
{
    showAttached (*this, buildDelayMenu(), divisionLegend, &Console::delayChosen);
}

void Console::delayChosen (int chosen)
{
    if (chosen >= 1 && delayDivAttachment != nullptr)
        delayDivAttachment->setValueAsCompleteGesture (static_cast<float> (chosen - 1));
}

juce::PopupMenu Console::buildReverbMenu()
{
    const auto& types = tables::shared().choices.reverbTypes;
    const auto current = juce::roundToInt (parameterValue (processor, "reverb_type"));
    juce::PopupMenu menu;
    for (int i = 0; i < types.size(); ++i)
        menu.addItem (consoleItem (types[i], i + 1, i == current, true));
    if (const auto* place = processor.parameter ("reverb_place"))
    {
        menu.addSeparator();
        addPlaceItems (menu, *place);
    }
    return menu;
}

void Console::showReverbMenu()
{
    showAttached (*this, buildReverbMenu(), reverbLegend, &Console::reverbChosen);
}

void Console::reverbChosen (int chosen)
{
    if (chosen < 1)
        return;
    if (auto* place = processor.parameter ("reverb_place"); place != nullptr && applyPlaceResult (*place, chosen))
        return;
    if (reverbTypeAttachment != nullptr)
        reverbTypeAttachment->setValueAsCompleteGesture (static_cast<float> (chosen - 1));
}

void Console::refreshReverbCaption()
{
    const auto& types = tables::shared().choices.reverbTypes;
    const auto type = types[juce::jlimit (0, types.size() - 1, juce::roundToInt (parameterValue (processor, "reverb_type")))];
    if (reverbLegend.text == "REVERB" && reverbLegend.valueText == type)
        return;
    reverbLegend.text = "REVERB";
    reverbLegend.valueText = type;
    reverbLegend.repaint();
}
} // namespace kestruneamp::face
