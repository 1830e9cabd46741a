#include "ParameterReports.h"

namespace kestruneamp
{
ParameterReports::ParameterReports (juce::AudioProcessor& owner)
    : processor (owner), on (owner.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
}

ParameterReports::~ParameterReports()
{
    hold();
}

void ParameterReports::reportAll()
{
    if (! on)
        return;
    wanted = true;
    if (! held)
        triggerAsyncUpdate();
}

void ParameterReports::hold()
{
    held = true;
    cancelPendingUpdate();
    if (! juce::MessageManager::existsAndIsCurrentThread())
        const std::lock_guard<std::mutex> waitForRunning (running);
}

void ParameterReports::resume()
{
    held = false;
    if (wanted)
        triggerAsyncUpdate();
}

void ParameterReports::handleAsyncUpdate()
{
    const std::lock_guard<std::mutex> guard (running);
    if (held)
        return;
    wanted = false;
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
} // namespace kestruneamp
