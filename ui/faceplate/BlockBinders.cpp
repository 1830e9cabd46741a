#include "BlockBinders.h"

#include "chain/LevelMeters.h"
#include "kit/BlockMenu.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp::bass
{
namespace
{
juce::String wholePercent (float value) { return juce::String (juce::roundToInt (value * 100.0f)); }
} // namespace

void asBassAmount (GuardRail& rail, const juce::String& name)
{
    rail.faderStyle = true;
    rail.caption = name;
    rail.faderColour = theme::violet;
    rail.valueStrip = true;
    rail.preferredWidth = 46;
    rail.repaint();
    rail.valueText = [] (float value) { return wholePercent (value) + "%"; };
    rail.typingScale = 100.0f;
    rail.decimals = 0;
}

void asBassRail (GuardRail& rail)
{
    rail.valueText = [] (float value) { return wholePercent (value); };
    rail.typingScale = 100.0f;
    rail.decimals = 0;
}

std::function<void (bool)> editGestureHook (AmpProcessor& processor)
{
    return [&processor] (bool begin) {
        auto& workspace = processor.workspace();
        if (workspace.isBusy())
            return;
        if (begin)
            workspace.beginEdit ({});
        else
            workspace.endEdit();
    };
}

std::function<void (juce::Point<int>)> blockMenuAtPoint (juce::AudioProcessorValueTreeState& state,
                                                         juce::Component& block, const juce::String& label)
{
    return [&state, &block, label] (juce::Point<int>) { openBlockMenu (state, block, label); };
}

float gateMeter (const LevelMeters& meters)
{
    if (meters.inputLevelDb.load (std::memory_order_relaxed) <= -89.5f)
        return 0.0f;
    return meters.gateGainDb.load (std::memory_order_relaxed) / -40.0f;
}

float limitMeter (const LevelMeters& meters)
{
    return meters.limiterGainReduction.load (std::memory_order_relaxed) / -6.0f;
}
} // namespace kestruneamp::bass
