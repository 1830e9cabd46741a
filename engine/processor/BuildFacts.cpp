#include "BuildFacts.h"

// Generated at build time; only this file includes it, so a change of facts rebuilds only it.
#include "processor/BuildFactsValues.h"

namespace kestruneamp
{
juce::String buildCommit()
{
    return generated::buildCommit;
}

juce::int64 buildTime()
{
    return generated::buildTime;
}

bool buildDirty()
{
    return generated::buildDirty;
}

juce::String builtBy()
{
    return generated::builtBy;
}
} // namespace kestruneamp
