// The console's menus and the helpers every menu goes through: the item maker, the showing at
// the mouse, the sheet, the momentary caption and the delay readout; the tuner, input, output,
// gate, register and settings menus with the gate key, the drive steps and the history resync.
#include "Console.h"
#include "ConsoleParameters.h"
#include "MidiPanel.h"

#include "channels/Channels.h"
#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "kit/DemoLoopFiles.h"
#include "kit/ShowMenuAsync.h"
#include "kit/StandaloneLink.h"
#include "processor/AmpProcessor.h"
#include "processor/DemoLoops.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/ConsoleKeys.h"
#include "tables/SharedTables.h"

#include <cmath>

namespace kestruneamp::face
{
namespace
{
constexpr juce::uint32 itemColour = 0xffb9a6ff;
constexpr int referencePitches[] { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 };
constexpr float ceilings[] { -0.1f, -0.3f, -0.5f, -1.0f, -2.0f, -3.0f };

// The name at the index nearest to the value, empty outside the list.
juce::String nameAt (const juce::StringArray& names, float value)
{
    return names[juce::roundToInt (value)];
}

void setTexts (Legend& legend, const juce::String& text, const juce::String& value)
{
    if (legend.text == text && legend.valueText == value)
        return;
    legend.text = text;
    legend.valueText = value;
    legend.repaint();
}
} // namespace

void showAtMouse (const juce::PopupMenu& menu)
{
    const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }), [] (int) {});
}

juce::PopupMenu::Item consoleItem (const juce::String& text, int id, bool ticked, bool enabled)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.colour = juce::Colour (itemColour);
    item.isTicked = ticked;
    item.isEnabled = enabled;
    return item;
}

//==============================================================================
void Console::addChoice (juce::PopupMenu& menu, const juce::String& text, bool ticked, std::function<void (Console&)> action,
                         bool enabled)
{
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            ++count;
    auto item = consoleItem (text, count + 1, ticked, enabled);
    item.action = [weak = juce::WeakReference<Console> (this), action = std::move (action)] {
        if (auto* console = weak.get(); console != nullptr && action)
            action (*console);
    };
    menu.addItem (std::move (item));
}

void Console::showSheet (std::unique_ptr<juce::Component> content)
{
    auto next = std::make_unique<Sheet>();
    next->setWantsKeyboardFocus (true);
    next->setContent (std::move (content));
    closeSheet();
    sheet = std::move (next);
    sheet->onDismiss = [weak = juce::WeakReference<Console> (this), shown = sheet.get()] {
        juce::MessageManager::callAsync ([weak, shown] {
            // Only the sheet that asked goes: a sheet shown since then stays.
            if (auto* console = weak.get(); console != nullptr && console->sheet.get() == shown)
            {
                console->closeSheet();
                console->grabKeyboardFocus();
            }
        });
    };
    addAndMakeVisible (*sheet);
    sheet->setBounds (0, 0, getWidth(), getHeight());
    sheet->toFront (true);
    sheet->grabKeyboardFocus();
}

void Console::closeSheet()
{
    if (sheet == nullptr)
        return;
    sheet->content.reset();
    sheet.reset();
}

void Console::sayForAMoment (juce::Point<float> at, const juce::String& text)
{
    nameTag.setText (text, at);
    const auto token = ++sayCount;
    later.after (1500, [this, token, at] {
        if (sayCount == token)
            nameTag.setText ({}, at);
    });
}

void Console::refreshDelayReadout()
{
    setTexts (tapLegend, "DELAY", {});
    const auto& divisions = tables::shared().choices.delayDivisions;
    const auto division = juce::jlimit (0, divisions.size() - 1, juce::roundToInt (parameterValue (processor, "delay_div")));
    setTexts (divisionLegend, {}, divisions[division]);

    const auto tempo = processor.renderChain().hostTempo();
    tapEnabled = isStandalone() || ! (tempo > 0.0f);
    bpmLegend.setVisible (tapEnabled && places.showPlates);
    setTexts (bpmLegend, {}, juce::String (juce::roundToInt (parameterValue (processor, "delay_bpm"))) + " BPM");

    const auto area = places.sliderNames[1];
    const auto tapWidth = tapLegend.preferredWidth() + 8.0f;
    const auto divisionWidth = divisionLegend.preferredWidth() + 8.0f;
    const auto bpmWidth = tapEnabled ? bpmLegend.preferredWidth() + 8.0f : 0.0f;
    const auto gap = tapEnabled ? 22.0f + bpmWidth : 0.0f;
    const auto total = 6.0f + tapWidth + divisionWidth + gap;
    const auto left = area.getX() + area.getWidth() * 0.5f - total * 0.5f;
    auto place = [&area] (Legend& legend, float x, float w) {
        legend.setBounds (juce::roundToInt (x), juce::roundToInt (area.getY()), juce::roundToInt (w), juce::roundToInt (area.getHeight()));
    };
    place (tapLegend, left, tapWidth);
    place (divisionLegend, left + tapWidth + 6.0f, divisionWidth);
    place (bpmLegend, left + tapWidth + 6.0f + divisionWidth + 22.0f, bpmWidth);
}

//==============================================================================
juce::PopupMenu Console::buildTunerMenu()
{
    const bool on = parameterValue (processor, "tuner_on") > 0.5f;
    const bool mute = parameterValue (processor, "tuner_mute") > 0.5f;
    const auto& product = processor.getProduct();
    const auto reference = *prefs::tunerReferenceHz (product);
    const auto display = *prefs::tunerDisplay (product);

    juce::PopupMenu menu;
    menu.addSectionHeader ("TUNER");
    addChoice (menu, "On", on, [on] (Console& c) { setParameterValue (c.processor, "tuner_on", on ? 0.0f : 1.0f); });
    addChoice (
        menu, "Mute the amp", mute, [mute] (Console& c) { setParameterValue (c.processor, "tuner_mute", mute ? 0.0f : 1.0f); }, on);

    juce::PopupMenu pitches;
    for (const int hz : referencePitches)
        addChoice (pitches, juce::String (hz) + " Hz", hz == reference, [hz] (Console& c) {
            const auto& p = c.processor.getProduct();
            *prefs::tunerReferenceHz (p) = hz;
            wendmark::appkit::SettingsStore::forProduct (p).set ("tuner_reference_hz", hz);
        });
    menu.addSubMenu ("Reference  A = " + juce::String (reference) + " Hz", pitches, true);

    const char* displayNames[] { "Needle", "Strobe", "Poly", "Auto" };
    juce::PopupMenu displays;
    for (const int value : { 0, 1 })
        addChoice (displays, displayNames[value], display == value, [value] (Console& c) {
            const auto& p = c.processor.getProduct();
            *prefs::tunerDisplay (p) = value;
            wendmark::appkit::SettingsStore::forProduct (p).set ("tuner_display", value);
        });
    menu.addSubMenu (juce::String ("Display  ") + displayNames[display >= 1 && display <= 3 ? display : 0], displays, true);
    return menu;
}

void Console::showTunerMenu()
{
    endTap();
    showAtMouse (buildTunerMenu());
}

bool Console::addInputLines (juce::PopupMenu& menu, bool withHeader)
{
    if (standaloneLink::addInputLines (menu, withHeader))
        return true;
    if (processor.getTotalNumInputChannels() < 2)
        return false;

    const auto& names = tables::shared().choices.inputNames;
    const auto current = processor.inputMode();
    const bool choosable = processor.getProduct().chainKind == 1 || juce::roundToInt (parameterValue (processor, "stereo_mode")) != 1;
    if (withHeader)
        menu.addSectionHeader ("IN  " + (choosable ? names[current] : juce::String ("both, in Stereo")));
    for (int i = 0; i < names.size(); ++i)
        addChoice (
            menu, i == 2 ? names[i] + ", combs a DI with a mic" : names[i], choosable && i == current,
            [i] (Console& c) {
                const auto old = c.processor.inputMode();
                c.processor.setInputMode (i);
                if (old == i)
                    return;
                c.processor.markStateDirty();
                c.processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
            },
            choosable);
    return true;
}

void Console::showInputMenu()
{
    endTap();
    juce::PopupMenu menu;
    if (addInputLines (menu, true))
        showAtMouse (menu);
    else
        showSettingsMenu();
}

juce::PopupMenu Console::buildOutputMenu()
{
    const bool on = parameterValue (processor, "limiter_on") > 0.5f;
    const auto ceiling = parameterValue (processor, "limiter_ceiling");

    juce::PopupMenu menu;
    menu.addSectionHeader ("LIMITER");
    addChoice (menu, "On", on, [on] (Console& c) { setParameterValue (c.processor, "limiter_on", on ? 0.0f : 1.0f); });
    menu.addSectionHeader ("CEILING");
    for (const float value : ceilings)
        addChoice (
            menu, juce::String (value, 1) + " dB", std::abs (ceiling - value) < 0.05f,
            [value] (Console& c) { setParameterValue (c.processor, "limiter_ceiling", value); }, on);
    return menu;
}

void Console::showOutputMenu()
{
    endTap();
    showAtMouse (buildOutputMenu());
}

//==============================================================================
void Console::toggleGate()
{
    endTap();
    if (processor.parameter ("gate_on") != nullptr)
        setParameterValue (processor, "gate_on", parameterValue (processor, "gate_on") > 0.5f ? 0.0f : 1.0f);
    const auto caption = parameterValue (processor, "gate_on") > 0.5f ? "GATE ON" : "GATE OFF";
    auto bounds = gateLegend.getBounds().toFloat();
    if (! gateLegend.getTransform().isIdentity())
        bounds = bounds.transformedBy (gateLegend.getTransform());
    sayForAMoment ({ bounds.getCentreX(), bounds.getY() - 22.0f }, caption);
}

void Console::startGateLearn()
{
    if (humLearner.isActive())
        humLearner.cancel();
    gateLearner.start();
}

juce::PopupMenu Console::buildGateMenu()
{
    const bool on = parameterValue (processor, "gate_on") > 0.5f;
    const auto threshold = juce::roundToInt (parameterValue (processor, "gate_threshold"));
    const auto& choices = tables::shared().choices;

    juce::PopupMenu menu;
    menu.addSectionHeader ("GATE");
    addChoice (menu, "Learn", gateLearner.isActive(), [] (Console& c) { c.startGateLearn(); });
    addChoice (menu, "On", on, [on] (Console& c) { setParameterValue (c.processor, "gate_on", on ? 0.0f : 1.0f); });

    juce::PopupMenu thresholds;
    for (int db = -80; db <= -10; db += 5)
        addChoice (thresholds, juce::String (db) + " dB", std::abs (db - threshold) < 3,
                   [db] (Console& c) { setParameterValue (c.processor, "gate_threshold", static_cast<float> (db)); });
    menu.addSubMenu ("Threshold  " + juce::String (threshold) + " dB", thresholds, on);

    auto choiceMenu = [this] (const juce::StringArray& names, const char* id) {
        juce::PopupMenu sub;
        const auto current = juce::roundToInt (parameterValue (processor, id));
        for (int i = 0; i < names.size(); ++i)
            addChoice (sub, names[i], i == current, [i, id] (Console& c) { setParameterValue (c.processor, id, static_cast<float> (i)); });
        return sub;
    };
    menu.addSubMenu ("Closes  " + nameAt (choices.gateDecays, parameterValue (processor, "gate_decay")),
                     choiceMenu (choices.gateDecays, "gate_decay"), on);
    menu.addSubMenu ("Mutes at  " + nameAt (choices.gatePositions, parameterValue (processor, "gate_pos")),
                     choiceMenu (choices.gatePositions, "gate_pos"), on);
    return menu;
}

void Console::showGateMenu()
{
    endTap();
    showAtMouse (buildGateMenu());
}

//==============================================================================
juce::PopupMenu Console::buildRegisterMenu (int from)
{
    juce::PopupMenu menu;
    auto letter = [] (int k) { return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + k)); };
    for (int j = 0; j < Workspace::slotCount; ++j)
    {
        if (j == from)
            continue;
        auto item = consoleItem ("Copy " + letter (from) + " to " + letter (j), j + 1, false, true);
        item.action = [weak = juce::WeakReference<Console> (this), from, j] {
            if (auto* console = weak.get())
                console->processor.workspace().copySlot (from, j);
        };
        menu.addItem (std::move (item));
    }
    return menu;
}

void Console::showRegisterMenu (int from)
{
    if (from < 0 || from >= static_cast<int> (registerKeys.size()))
        return;
    showMenuAsync (buildRegisterMenu (from), juce::PopupMenu::Options().withTargetComponent (registerKeys[static_cast<size_t> (from)].get()),
                   [] (int) {});
}

bool Console::smoothOutOfStep() const
{
    return (parameterValue (processor, "preamp_smooth") > 0.5f) == driveSteps;
}

void Console::resyncHistory()
{
    historyPosted = false;
    const auto hasNode = [this] { return channels::findLineupNode (processor, channels.lineup->stateTag).isValid(); };
    if (hasNode() && ! channels.irOutOfStep() && ! smoothOutOfStep())
        return;

    auto& workspace = processor.workspace();
    workspace.beginChange();
    if (! hasNode())
        engine.apply (channels.createState());
    channels.syncProcessor();
    applyDriveSteps();
    refreshChannel();
    workspace.endChange();
}

//==============================================================================
juce::PopupMenu Console::buildSettingsMenu()
{
    const auto& choices = tables::shared().choices;
    juce::PopupMenu menu;
    addWindowSections (menu);

    menu.addSectionHeader ("INPUT");
    juce::PopupMenu inputs;
    if (addInputLines (inputs, false))
    {
        const bool choosable = processor.getProduct().chainKind == 1 || juce::roundToInt (parameterValue (processor, "stereo_mode")) != 1;
        menu.addSubMenu ("IN  " + (choosable ? choices.inputNames[processor.inputMode()] : juce::String ("both, in Stereo")), inputs, true);
    }

    juce::PopupMenu turns;
    for (int i = 0; i < driveTurnChoices.size(); ++i)
        addChoice (turns, driveTurnChoices[i], (i == 1) == driveSteps, [i] (Console& c) { c.setDriveSteps (i == 1); });
    menu.addSubMenu ("DRIVE turns  " + driveTurnChoices[driveSteps ? 1 : 0], turns, true);

    menu.addSectionHeader ("OUTPUT");
    const auto mode = juce::roundToInt (parameterValue (processor, "stereo_mode"));
    for (int i = 0; i < choices.stereoModes.size(); ++i)
        addChoice (menu, choices.stereoModes[i], processor.parameter ("stereo_mode") != nullptr && i == mode,
                   [i] (Console& c) { setParameterValue (c.processor, "stereo_mode", static_cast<float> (i)); });

    menu.addSectionHeader ("GATE");
    addChoice (menu, "Learn", gateLearner.isActive(), [] (Console& c) { c.startGateLearn(); });
    const bool gateOn = parameterValue (processor, "gate_on") > 0.5f;
    addChoice (menu, "On", gateOn, [gateOn] (Console& c) { setParameterValue (c.processor, "gate_on", gateOn ? 0.0f : 1.0f); });

    if (standaloneLink::holderExists())
    {
        menu.addSeparator();
        addChoice (menu, "MIDI...", false,
                   [] (Console& c) { c.showSheet (std::make_unique<MidiPanel> (c.processor.getProduct().name, c.midiText)); });
    }

    const bool bass = processor.getProduct().chainKind == 1;
    if (demoLoopsAvailable (bass))
    {
        auto& demo = processor.demoLoop();
        menu.addSectionHeader ("DEMO");
        addChoice (menu, "Play", demo.isPlaying(), [] (Console& c) {
            auto& loop = c.processor.demoLoop();
            if (loop.isPlaying())
            {
                loop.setPosition (0.0);
                loop.setPlaying (false);
                return;
            }
            if (loop.loadedIndex() < 0)
                c.processor.loadDemoLoop (0);
            loop.setPlaying (true);
        });
        const auto loaded = std::max (demo.loadedIndex(), 0);
        const auto& table = demoLoops (bass);
        for (int i = 0; i < static_cast<int> (table.names.size()); ++i)
            addChoice (menu, table.names[static_cast<size_t> (i)], i == loaded, [i] (Console& c) {
                c.processor.loadDemoLoop (i);
                c.processor.demoLoop().setPlaying (true);
            });
    }
    return menu;
}

void Console::showSettingsMenu()
{
    endTap();
    showAtMouse (buildSettingsMenu());
}

void Console::setDriveSteps (bool steps)
{
    driveSteps = steps;
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set (keys::driveSteps, steps);
    auto& workspace = processor.workspace();
    workspace.beginChange();
    applyDriveSteps();
    auto shown = driveKnob.snap ? driveKnob.snap (driveKnob.value) : driveKnob.value;
    if (std::abs (juce::jlimit (0.0f, 1.0f, shown) - driveKnob.drawnValue) > 0.000001f)
        driveKnob.repaint();
    workspace.endChange();
}

void Console::applyDriveSteps()
{
    const bool smooth = parameterValue (processor, juce::String ("preamp") + "_smooth") > 0.5f;
    if (smooth == driveSteps)
        setParameterValue (processor, juce::String ("preamp") + "_smooth", smooth ? 0.0f : 1.0f);
}
} // namespace kestruneamp::face
