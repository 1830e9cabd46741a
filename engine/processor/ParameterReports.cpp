#include "ParameterReports.h"

namespace kestruneamp
{
ParameterReports::ParameterReports (juce::AudioProcessor& owner)
    : processor (owner), on (owner.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
}

ParameterReports::~ParameterReports()
{
    cancelPendingUpdate();
}

void ParameterReports::reportAll()
{
    if (on)
        triggerAsyncUpdate();
}

void ParameterReports::handleAsyncUpdate()
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
} // namespace kestruneamp
