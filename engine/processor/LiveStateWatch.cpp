#include "LiveStateWatch.h"

namespace kestruneamp
{
LiveStateWatch::LiveStateWatch (juce::AudioProcessor& owner, std::function<void()> onChange)
    : processor (owner), changed (std::move (onChange))
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

LiveStateWatch::~LiveStateWatch()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}
} // namespace kestruneamp
