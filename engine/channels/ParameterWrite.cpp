#include "ParameterWrite.h"

#include "chain/FloatTolerance.h"
#include "processor/AmpProcessor.h"

namespace kestruneamp::channels
{
bool writeParameter (AmpProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return false;

    const float target = parameter->convertTo0to1 (value);
    if (! valuesDiffer (target, parameter->getValue()))
        return false;

    parameter->setValueNotifyingHost (target);
    return true;
}

float parameterValue (const AmpProcessor& processor, const juce::String& id, float fallback)
{
    const auto* parameter = processor.parameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}
} // namespace kestruneamp::channels
