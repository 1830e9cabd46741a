// What the framework's wrappers hear of the parameter values: in the LV2 wrapper every value
// after the preparation and after every replacement of the live state, and nothing while the
// values rest; in the others, as ever, the values that changed.
#include "MessageLoop.h"
#include "TestProcessors.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kestruneamp;
using namespace kestrune::testing;

namespace
{
// Stands in for a wrapper: every value announced to the processor's listeners, by index.
struct HeardValues : juce::AudioProcessorListener
{
    std::map<int, float> values;
    int count = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values[index] = value;
        ++count;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void clear()
    {
        values.clear();
        count = 0;
    }
};

// The live state with the output trim at a value of its own.
juce::ValueTree withTrim (AmpProcessor& processor, float trim)
{
    auto tree = processor.parameters().copyState();
    savedstate::parameterChild (tree, "out_trim").setProperty ("value", trim, nullptr);
    return tree;
}

float trimHeard (AmpProcessor& processor, const HeardValues& heard)
{
    const auto* trim = processor.parameter ("out_trim");
    return trim->convertFrom0to1 (heard.values.at (trim->getParameterIndex()));
}

struct Change
{
    const char* what;
    float trim; // the output trim the change leaves
    std::function<void (AmpProcessor&)> make;
};

// An LV2 processor whose timer the test steps by hand, with a wrapper's ear on it.
struct ListenedLv2Processor
{
    ListenedLv2Processor()
    {
        processor->stopTimer();
        processor->addListener (&heard);
    }
    ~ListenedLv2Processor() { processor->removeListener (&heard); }

    // Dispatches messages until every value was heard, for at most two seconds.
    bool heardAll()
    {
        return runMessagesUntil ([&] { return heard.values.size() == all; }, 2000);
    }

    std::unique_ptr<AmpProcessor> processor = processorIn (juce::AudioProcessor::wrapperType_LV2, editions::kestruneBass());
    HeardValues heard;
    const std::size_t all = static_cast<std::size_t> (processor->getParameters().size());
};
} // namespace

TEST (ParameterReports, anLv2ProcessorReportsEveryValueAfterItsPreparationAndEveryStateReplacementAndNothingAtRest)
{
    ListenedLv2Processor lv2;
    auto& [processor, heard, all] = lv2;

    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (lv2.heardAll()) << heard.values.size() << " of " << all;
    EXPECT_EQ (heard.count, static_cast<int> (all)) << "one report per value";

    // At rest (audio blocks, timer steps) nothing is announced.
    heard.clear();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        runTimerStep (*processor);
    }
    pumpMessages (50);
    EXPECT_EQ (heard.count, 0);

    juce::MemoryBlock hostState;
    processor->getStateInformation (hostState);
    const std::vector<Change> changes {
        { "a slot change", 6.0f, [] (AmpProcessor& p) {
             p.workspace().storeSlot (1, withTrim (p, 6.0f), "Store");
             p.workspace().selectSlot (1);
         } },
        { "a preset", -4.0f, [] (AmpProcessor& p) { p.workspace().storeSlot (p.workspace().activeSlot(), withTrim (p, -4.0f), "Load preset"); } },
        { "an undo", 6.0f, [] (AmpProcessor& p) { p.workspace().undo(); } },
        { "a host's state", 0.0f, [&] (AmpProcessor& p) { p.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize())); } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        heard.clear();
        change.make (*processor);
        EXPECT_TRUE (lv2.heardAll()) << heard.values.size() << " of " << all;
        EXPECT_NEAR (trimHeard (*processor, heard), change.trim, 1e-4f);
    }
}

TEST (ParameterReports, otherWrappersHearOnlyTheValuesThatChanged)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        auto processor = processorIn (wrapper, editions::kestruneBass());
        processor->stopTimer();
        HeardValues heard;
        processor->addListener (&heard);

        processor->prepareToPlay (48000.0, 256);
        processor->workspace().storeSlot (1, withTrim (*processor, 6.0f), "Store");
        processor->workspace().selectSlot (1);
        pumpMessages (50);

        ASSERT_EQ (heard.values.size(), 1u);
        EXPECT_NEAR (trimHeard (*processor, heard), 6.0f, 1e-4f);
        processor->removeListener (&heard);
    }
}

// A plug-in's host releases the processor before it takes the instance down: from then on neither
// value reports nor a host's restore reach the wrapper's listeners from the message thread; the
// restore waits, the state the host asks for is the one it handed over, and the next preparation
// applies it and reports every value again.
TEST (ParameterReports, aReleasedProcessorHoldsItsReportsAndRestoresUntilItIsPreparedAgain)
{
    ListenedLv2Processor lv2;
    auto& [processor, heard, all] = lv2;
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (lv2.heardAll());

    processor->workspace().storeSlot (processor->workspace().activeSlot(), withTrim (*processor, 6.0f), "Store");
    juce::MemoryBlock withSix;
    processor->getStateInformation (withSix);
    processor->workspace().storeSlot (processor->workspace().activeSlot(), withTrim (*processor, -3.0f), "Store");
    pumpMessages (50);

    processor->releaseResources();
    heard.clear();
    processor->setStateInformation (withSix.getData(), static_cast<int> (withSix.getSize()));
    pumpMessages (100);
    EXPECT_EQ (heard.count, 0);
    EXPECT_EQ (processor->pendingRestores(), 1);
    EXPECT_NEAR (rawValue (*processor, "out_trim"), -3.0f, 1e-4f);
    juce::MemoryBlock asked;
    processor->getStateInformation (asked);
    EXPECT_EQ (asked, withSix);

    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (lv2.heardAll()) << heard.values.size() << " of " << all;
    EXPECT_EQ (processor->pendingRestores(), 0);
    EXPECT_NEAR (rawValue (*processor, "out_trim"), 6.0f, 1e-4f);
    EXPECT_NEAR (trimHeard (*processor, heard), 6.0f, 1e-4f);
}
