#include "LineupNode.h"

#include "processor/AmpProcessor.h"
#include "processor/SavedState.h"
#include "tables/ConsoleKeys.h"

#include <algorithm>

namespace kestruneamp::channels
{
juce::ValueTree findLineupNode (const AmpProcessor& processor, const juce::String& type)
{
    return processor.parameters().state.getChildWithName (type);
}

int currentChannel (const AmpProcessor& processor, const Lineup& lineup)
{
    const auto node = findLineupNode (processor, lineup.stateTag);
    const int active = node.isValid() ? savedstate::wholeNumber (node.getProperty (keys::active, 0)) : 0;
    return clampChannel (lineup, active);
}

int clampChannel (const Lineup& lineup, int channel)
{
    const int last = static_cast<int> (lineup.channels.size()) - 1;
    return std::max (0, std::min (channel, last));
}

int settingsChannel (const Lineup& lineup, int channel)
{
    const int clamped = clampChannel (lineup, channel);
    return lineup.pairedChannels ? clamped - clamped % 2 : clamped;
}

const Lineup::Channel* settingsOf (const Lineup& lineup, int channel)
{
    if (lineup.channels.empty())
        return nullptr;
    return &lineup.channels[static_cast<size_t> (settingsChannel (lineup, channel))];
}
} // namespace kestruneamp::channels
