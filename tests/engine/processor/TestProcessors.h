#pragma once

#include "processor/AmpProcessor.h"

#include <memory>
#include <optional>

// Small hands on a processor for its tests: parameters set as the host sets them and read as the
// audio thread reads them, a timer step run by the test, and an edition engine that counts.
namespace kestrune::testing
{
// Sets a parameter as the host does.
inline void setParameter (kestruneamp::AmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (kestruneamp::AmpProcessor& processor, const char* id)
{
    return processor.parameters().getRawParameterValue (id)->load();
}

inline void runTimerStep (kestruneamp::AmpProcessor& processor)
{
    static_cast<juce::Timer&> (processor).timerCallback();
}

// A processor as the framework's wrapper of one plug-in format builds it.
inline std::unique_ptr<kestruneamp::AmpProcessor> processorIn (juce::AudioProcessor::WrapperType wrapper,
                                                               const kestruneamp::Product& product)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (product);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// An engine that counts what the processor asks of it.
struct CountingEngine : kestruneamp::ProductEngine
{
    static inline int ticks = 0, resyncs = 0, destroyed = 0;
    ~CountingEngine() override { ++destroyed; }
    void tick() override { ++ticks; }
    void resync() override { ++resyncs; }
    std::optional<float> blendOverride() const override { return std::nullopt; }
};

inline kestruneamp::Product withEngine (const kestruneamp::Product& base)
{
    auto product = base;
    product.createEngine = [] (kestruneamp::AmpProcessor&) -> std::unique_ptr<kestruneamp::ProductEngine> {
        return std::make_unique<CountingEngine>();
    };
    return product;
}
} // namespace kestrune::testing
