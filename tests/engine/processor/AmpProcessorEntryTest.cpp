#include "AllocationCounter.h"
#include "ChainFixture.h"
#include "TestProducts.h"
#include "processor/BlockLayout.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing;

namespace
{
juce::MidiBuffer midiOf (std::initializer_list<std::vector<std::uint8_t>> events)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& bytes : events)
        midi.addEvent (bytes.data(), static_cast<int> (bytes.size()), position++);
    return midi;
}

juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    if (! in.isDisabled())
        layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (AudioEntry, recordsControlAndProgramChangesOfEveryChannelBeforeTheAudio)
{
    auto processor = preparedProcessor (48000.0, 64);
    auto midi = midiOf ({ { 0xb0, 7, 100 }, { 0xbf, 20, 64 }, { 0xb3, 0x85, 0xff }, { 0xc3, 5 }, { 0xc0, 9 }, { 0x90, 40, 100 }, { 0xe0, 0, 64 } });
    const auto events = midi.getNumEvents();
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processor->processBlock (buffer, midi);

    EXPECT_EQ (processor->midiController (7), 100);
    EXPECT_EQ (processor->midiController (20), 64); // channel 16 counts like channel 1
    EXPECT_EQ (processor->midiController (5), 127); // data bytes are masked to seven bits
    EXPECT_EQ (processor->midiProgram(), 9);        // the later program change wins
    EXPECT_EQ (processor->midiController (40), -1); // note events are not control changes
    EXPECT_EQ (midi.getNumEvents(), events);

    // A consumer takes an entry by exchanging it with -1.
    EXPECT_EQ (processor->takeMidiController (7), 100);
    juce::MidiBuffer none;
    processor->processBlock (buffer, none);
    EXPECT_EQ (processor->midiController (7), -1);
}

TEST (AudioEntry, cutsLongHostBlocksIntoPreparedSizesOnTheSameBuffer)
{
    auto processor = preparedProcessor (48000.0, 256, false, true);
    auto& ring = processor->renderChain().published().tunerRing;
    const auto input = bassSignal (3000, 48000.0);

    const auto changes = ring.changes();
    const auto out = runThrough (*processor, input, 1000);
    EXPECT_EQ (ring.changes() - changes, 3 * 4 * 2); // 256, 256, 256 and 232 per host block
    EXPECT_EQ (ring.committedTotal(), 3000u);
    for (std::size_t i = 63; i < input.size(); ++i)
        ASSERT_EQ (out[1][i], input[i - 63]) << i;

    const auto before = ring.changes();
    runThrough (*processor, input, 256);
    EXPECT_EQ (ring.changes() - before, 2 * ((3000 + 255) / 256)); // one render call per host block
}

TEST (AudioEntry, aMonoHostBufferFeedsBothWorkChannelsAndGetsTheFirstBack)
{
    auto processor = std::make_unique<AmpProcessor> (editions::kestruneBass());
    processor->stopTimer();
    makeTransparent (*processor);
    processor->renderChain().setInputMode (2); // both inputs mixed: half of each work channel
    processor->prepareToPlay (48000.0, 128);
    ASSERT_EQ (processor->renderChain().preparation().workChannels, 2);

    const auto input = bassSignal (2000, 48000.0);
    const auto out = runThrough (*processor, input, 500, 1);
    for (std::size_t i = 63; i < input.size(); ++i)
        ASSERT_EQ (out[0][i], input[i - 63]) << i;
}

TEST (AudioEntry, aBufferWithoutChannelsMovesTheTimedStagesOnWithoutRendering)
{
    auto processor = preparedProcessor (48000.0, 256);
    setParameter (*processor, "chorus", 0.6f);
    setParameter (*processor, "chorus_rate_hz", 2.0f);
    const auto input = bassSignal (2048, 48000.0);
    runThrough (*processor, input, 256);

    auto& chain = processor->renderChain();
    auto& published = chain.published();
    const double phase = chain.chorusLfoPhase();
    const auto changes = published.tunerRing.changes();
    published.meters.inputLevelDb = -42.0f;
    const float totalMean = published.load.mean (totalSlot);

    juce::AudioBuffer<float> none (0, 512);
    juce::MidiBuffer midi;
    {
        ScopedAllocationCounter counter;
        processor->processBlock (none, midi);
        EXPECT_EQ (counter.count(), 0);
    }

    const double advanced = chain.chorusLfoPhase();
    // Within the float rounding of the rate parameter (one sample more or less would be 4e-5).
    EXPECT_NEAR (advanced, std::fmod (phase + 512 * 2.0 / 48000.0, 1.0), 1e-8);
    EXPECT_EQ (published.tunerRing.changes(), changes);
    EXPECT_EQ (published.meters.inputLevelDb.load(), -42.0f);
    EXPECT_EQ (published.load.mean (totalSlot), totalMean);

    juce::AudioBuffer<float> empty (0, 0);
    processor->processBlock (empty, midi);
    EXPECT_EQ (chain.chorusLfoPhase(), advanced);
}

// The LV2 wrapper's own buffer, as it handles it: allocated for the largest block at the
// preparation, shortened to each call's length with its content kept, and grown again for a
// longer call. After a save, as a host splits its cycle at the transport start (a short call,
// then a full one), no call reallocates the buffer: the audio thread neither allocates nor frees
// the block the preparation allocated.
TEST (AudioEntry, anLv2HostBufferIsNeverReallocatedWhenTheHostSplitsACycle)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto processor = std::make_unique<AmpProcessor> (editions::kestruneBass());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->stopTimer();
    processor->setRateAndBufferSizeDetails (48000.0, 1024);
    processor->prepareToPlay (48000.0, 1024);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    juce::AudioBuffer<float> wrapperBuffer;
    wrapperBuffer.setSize (2, 1024);
    wrapperBuffer.clear();
    const float* const first = wrapperBuffer.getReadPointer (0);
    const auto input = bassSignal (4096, 48000.0);
    juce::MidiBuffer midi;
    std::size_t position = 0;
    for (const int n : { 1024, 300, 1024, 1, 256, 1024, 1000 })
    {
        ScopedAllocationCounter counter;
        wrapperBuffer.setSize (2, n, true, false, true);
        for (int c = 0; c < 2; ++c)
            wrapperBuffer.copyFrom (c, 0, input.data() + position, n);
        processor->processBlock (wrapperBuffer, midi);
        if (allocationCountingWorks())
        {
            EXPECT_EQ (counter.count(), 0) << "a call of " << n;
        }
        EXPECT_EQ (wrapperBuffer.getReadPointer (0), first) << "a call of " << n;
        position = (position + static_cast<std::size_t> (n)) % 3000;
    }
}

TEST (AudioEntry, acceptsMonoOrStereoWithTheInputMatchingTheOutput)
{
    AmpProcessor processor (editions::kestruneBass());
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const struct
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    } cases[] = {
        { stereo, stereo, true },
        { mono, mono, true },
        { mono, stereo, false },
        { juce::AudioChannelSet::disabled(), stereo, false },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.in.getDescription();
}

TEST (AudioEntry, aLayoutChangeMovesTheAutomaticStereoModeButNeverTheUsersChoice)
{
    auto product = freshProduct ("LayoutGuitar", 2);
    product.addParameters = [] (const Product&, params::Layout& layout) { params::addBlockParameters (layout, {}); };
    AmpProcessor processor (product);
    ASSERT_EQ (processor.lastAutoStereoMode(), 1);

    processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    EXPECT_EQ (rawValue (processor, "stereo_mode"), 0.0f);
    EXPECT_EQ (processor.lastAutoStereoMode(), 0);

    setParameter (processor, "stereo_mode", 2.0f); // the user picks "Stereo Space"
    processor.setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    EXPECT_EQ (rawValue (processor, "stereo_mode"), 2.0f);

    // The bass chain's automatic mode is always "Mono".
    AmpProcessor bass (editions::kestruneBass());
    bass.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    EXPECT_EQ (bass.lastAutoStereoMode(), 0);
}

TEST (AudioEntry, inAnLv2HostTheEnableSwitchAndTheBypassParameterEachBypassAndTheHostNeverOverwritesIt)
{
    auto processor = processorIn (juce::AudioProcessor::wrapperType_LV2, editions::kestruneBass());
    processor->stopTimer();
    // An LV2 preparation reports every parameter's value, and the parameter state takes the
    // values back into its raw ones: the raw values are set after it.
    processor->prepareToPlay (48000.0, 256);
    makeTransparent (*processor);
    setRaw (*processor, "out_trim", -6.0f); // the processed signal differs from the dry one

    // The wrapper finds no bypass parameter to write the enable port into; "bypass" stays.
    EXPECT_EQ (processor->getBypassParameter(), nullptr);
    const auto& list = processor->getParameters();
    const auto found = std::find_if (list.begin(), list.end(), [] (auto* p) {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        return withId != nullptr && withId->getParameterID() == "bypass";
    });
    ASSERT_NE (found, list.end());
    auto* bypass = *found;

    const auto input = bassSignal (4096, 48000.0);
    // The wrapper's two calls: processBlock while the host's switch is on, else processBlockBypassed.
    auto run = [&] (bool switchedOff) {
        std::vector<float> out (input.size());
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (std::size_t offset = 0; offset < input.size(); offset += 256)
        {
            for (int c = 0; c < 2; ++c)
                std::copy_n (input.data() + offset, 256, buffer.getWritePointer (c));
            if (switchedOff)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
            std::copy_n (buffer.getReadPointer (0), 256, out.data() + offset);
        }
        return out;
    };

    for (const bool bySwitch : { true, false })
    {
        SCOPED_TRACE (bySwitch ? "the host's switch" : "the parameter");
        run (false);
        if (! bySwitch)
            bypass->setValueNotifyingHost (1.0f);
        const auto out = run (bySwitch);
        EXPECT_NE (out[100], input[100 - 63]);
        for (std::size_t i = 721; i < input.size(); ++i)
            ASSERT_EQ (out[i], input[i - 63]) << i;
        EXPECT_EQ (bypass->getValue(), bySwitch ? 0.0f : 1.0f);

        bypass->setValueNotifyingHost (0.0f);
        const auto back = run (false);
        EXPECT_NEAR (back[2000], 0.5011872f * input[2000 - 63], 1e-6f);
    }
}
