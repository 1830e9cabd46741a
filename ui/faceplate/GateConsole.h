#pragma once

#include "kit/GateLearner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kestruneamp
{
// What stands behind the GATE block's menu in edition A's editor: the gate switch, three
// threshold presets, the decay and mute position choices, a reset, and the learn of the gate
// learner, whose results it reports as status texts. Message thread only.
class GateConsole
{
public:
    // Menu item IDs.
    enum Item
    {
        soft = 2,
        medium = 3,
        hard = 4,
        learn = 5,
        decayNormal = 10,
        decayMetal = 11,
        mutesAtStart = 12,
        mutesAtEnd = 13,
        on = 20,
        reset = 30
    };

    GateConsole (juce::AudioProcessorValueTreeState& state, const std::atomic<float>& inputLevel);
    ~GateConsole();

    std::function<void()> onLearnStarted;
    std::function<void (const juce::String&)> onStatus;
    bool showReset = true;
    GateLearner learner;

    // The menu as the parameters stand now.
    juce::PopupMenu buildMenu() const;
    // Builds the menu and shows it at the screen point; the answer reaches handleResult while the
    // console lives. The suggestion is the threshold "ON" sets first on a gate that is off.
    void showMenu (juce::Point<int> screenPoint, std::optional<float> suggestedDb);
    // A chosen menu item; 0 (dismissed) and unknown IDs do nothing.
    void handleResult (int itemId, std::optional<float> suggestedDb);

private:
    struct Binding
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::unique_ptr<juce::ParameterAttachment> attachment;

        float normalised() const { return parameter != nullptr ? parameter->getValue() : 0.0f; }
        float value() const { return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f; }
        void set (float v) const
        {
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture (v);
        }
    };

    Binding gateOn, threshold, decay, position;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GateConsole)
};
} // namespace kestruneamp
