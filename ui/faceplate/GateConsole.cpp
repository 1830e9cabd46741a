#include "GateConsole.h"

#include "kit/EvenRounding.h"
#include "kit/ShowMenuAsync.h"

#include <cmath>

namespace kestruneamp
{
GateConsole::GateConsole (juce::AudioProcessorValueTreeState& state, const std::atomic<float>& inputLevel)
    : learner (state, inputLevel)
{
    const auto bind = [&state] (Binding& binding, const char* id) {
        binding.parameter = state.getParameter (id);
        if (binding.parameter != nullptr)
            binding.attachment = std::make_unique<juce::ParameterAttachment> (*binding.parameter, [] (float) {});
    };
    bind (gateOn, "gate_on");
    bind (threshold, "gate_threshold");
    bind (decay, "gate_decay");
    bind (position, "gate_pos");

    learner.onStart = [this] {
        if (onLearnStarted)
            onLearnStarted();
    };
    learner.onTake = [this] (const GateLearner::Take& take) {
        if (onStatus)
            onStatus (gateTakeText (take));
    };
}

GateConsole::~GateConsole() = default;

juce::PopupMenu GateConsole::buildMenu() const
{
    const bool isOn = gateOn.normalised() > 0.5f;
    const float db = threshold.value();
    const bool metal = decay.normalised() > 0.5f;
    const auto near = [db] (float preset) { return std::abs (db - preset) <= 0.5f; };

    juce::PopupMenu menu;
    menu.addItem (on, "ON", true, isOn);
    menu.addSeparator();
    menu.addSectionHeader (isOn ? "GATE  " + juce::String (roundHalfEven (db)) + " DB" : juce::String ("GATE  OFF"));
    menu.addItem (learn, "LEARN", true, learner.isActive());
    menu.addSeparator();
    menu.addItem (soft, "SOFT   -60", true, isOn && near (-60.0f) && ! metal);
    menu.addItem (medium, "MEDIUM -50", true, isOn && near (-50.0f) && ! metal);
    menu.addItem (hard, "HARD   -40", true, isOn && metal && near (-40.0f));

    juce::PopupMenu decayMenu;
    decayMenu.addItem (decayNormal, "NORMAL", true, ! metal);
    decayMenu.addItem (decayMetal, "METAL", true, metal);
    menu.addSubMenu ("DECAY", decayMenu);

    juce::PopupMenu mutesMenu;
    const bool atEnd = position.normalised() > 0.5f;
    juce::StringArray names { "Start", "End" };
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (position.parameter))
        names = choice->choices;
    mutesMenu.addItem (mutesAtStart, names[0], true, ! atEnd);
    mutesMenu.addItem (mutesAtEnd, names[1], true, atEnd);
    menu.addSubMenu ("MUTES AT", mutesMenu);

    if (showReset)
    {
        menu.addSeparator();
        menu.addItem (reset, "RESET");
    }
    return menu;
}

void GateConsole::showMenu (juce::Point<int> screenPoint, std::optional<float> suggestedDb)
{
    showMenuAsync (buildMenu(),
                   juce::PopupMenu::Options().withTargetScreenArea ({ screenPoint.x, screenPoint.y, 1, 1 }),
                   [console = juce::WeakReference<GateConsole> (this), suggestedDb] (int result) {
                       if (console != nullptr && result != 0)
                           console->handleResult (result, suggestedDb);
                   });
}

void GateConsole::handleResult (int itemId, std::optional<float> suggestedDb)
{
    switch (itemId)
    {
        case on:
            if (gateOn.normalised() > 0.5f)
            {
                gateOn.set (0.0f);
                return;
            }
            if (suggestedDb.has_value())
                threshold.set (*suggestedDb);
            gateOn.set (1.0f);
            return;
        case soft:
        case medium:
        case hard:
            gateOn.set (1.0f);
            threshold.set (itemId == soft ? -60.0f : itemId == medium ? -50.0f
                                                                      : -40.0f);
            decay.set (itemId == hard ? 1.0f : 0.0f);
            return;
        case decayNormal:
        case decayMetal:
            decay.set (itemId == decayMetal ? 1.0f : 0.0f);
            return;
        case mutesAtStart:
        case mutesAtEnd:
            position.set (itemId == mutesAtEnd ? 1.0f : 0.0f);
            return;
        case reset:
            for (const auto* binding : { &threshold, &decay, &position })
                if (auto* parameter = binding->parameter)
                {
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (parameter->getDefaultValue());
                    parameter->endChangeGesture();
                }
            return;
        case learn:
            learner.start();
            return;
        default:
            return;
    }
}
} // namespace kestruneamp
