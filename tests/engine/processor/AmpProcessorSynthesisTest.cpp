#include "MessageLoop.h"
#include "TempHome.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "../cabir/IrFileBytes.h"
#include "cabir/Cabinets.h"
#include "cabir/IrLibrary.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/SavedState.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace kestruneamp;
using kestrune::testing::drainMessages;
using kestrune::testing::runTimerStep;

namespace
{
// The render every job runs here in place of the cabinet model: it counts its calls and gives a
// WAV whose length tells the descriptions apart (64 samples plus microphone A's x in hundredths
// above -1), with the two shares of a two-microphone render. Its mode makes it throw, give a mix
// that is not finite (no WAV), or hold the worker until released.
struct StandInRender
{
    enum Mode
    {
        renders,
        throws,
        notFinite,
    };

    struct Call
    {
        int length;
        bool live;
    };

    static int lengthOf (const cabir::State& description) { return 64 + static_cast<int> (std::lround ((description.micA.x + 1.0) * 100.0)); }

    static CabRender resultOf (int length)
    {
        std::vector<float> samples (static_cast<std::size_t> (length), 0.0f);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::pow (0.9f, static_cast<float> (i));
        auto parts = std::make_shared<CabParts>();
        parts->shareA = samples;
        parts->shareB.assign (samples.size(), 0.0f);
        return { std::make_shared<juce::MemoryBlock> (kestrune::testing::wavBytes (samples, { 24, false, 1, 48000.0 })), parts };
    }

    CabRender operator() (const cabir::State& description, bool live)
    {
        const auto length = lengthOf (description);
        {
            const std::lock_guard<std::mutex> guard (mutex);
            calls.push_back ({ length, live });
        }
        started.signal();
        if (holding.load())
            release.wait (10000);

        switch (mode.load())
        {
            case throws:
                throw std::runtime_error ("the model failed");
            case notFinite:
                return {};
            default:
                return resultOf (length);
        }
    }

    std::vector<Call> taken()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return calls;
    }

    std::mutex mutex;
    std::vector<Call> calls; // under mutex
    std::atomic<int> mode { renders };
    std::atomic<bool> holding { false };
    juce::WaitableEvent started, release { true };
};

// A description told apart by microphone A's x (see StandInRender::lengthOf).
cabir::State described (int hundredths)
{
    cabir::State description;
    description.box = "8x10-classic";
    description.micA.model = "re20";
    description.micA.x = -1.0 + hundredths / 100.0;
    return description;
}

int lengthOfWav (const juce::MemoryBlock& wav)
{
    return static_cast<int> ((wav.getSize() - 44) / 3);
}

// Processors of a bass edition of their own, with or without a default drawn cabinet, in a home
// of their own; the timer is run by the test, and every job renders with the stand-in.
class CabSynthesis : public ::testing::Test
{
protected:
    CabSynthesis()
    {
        AmpProcessor::forgetDrawnCabs();
        AmpProcessor::replaceCabRender ([this] (const cabir::State& d, bool live) { return stand (d, live); });
        drawnProduct.defaultCabinet = defaultAmpCabinet;
    }

    ~CabSynthesis() override
    {
        AmpProcessor::replaceCabRender (nullptr);
        AmpProcessor::forgetDrawnCabs();
    }

    std::unique_ptr<AmpProcessor> make (const Product& product)
    {
        auto processor = std::make_unique<AmpProcessor> (product);
        processor->stopTimer();
        return processor;
    }

    // Holds the synthesis worker with a job of the test's own until release, so that requests
    // queue behind it.
    void holdWorker (AmpProcessor& processor)
    {
        processor.cabSynthPool().addJob ([gate = worker] {
            gate->first.signal();
            gate->second.wait (10000);
        });
        worker->first.wait (10000);
    }

    void releaseWorker() { worker->second.signal(); }

    // Lets every queued job run; their deliveries wait in the message queue.
    static void waitForIdle (AmpProcessor& processor)
    {
        for (int i = 0; i < 10000 && processor.cabSynthPool().getNumJobs() > 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_EQ (processor.cabSynthPool().getNumJobs(), 0);
    }

    // Lets every queued job run, then delivers what they posted.
    static void settle (AmpProcessor& processor)
    {
        waitForIdle (processor);
        drainMessages();
    }

    static juce::String stateText (AmpProcessor& processor, const juce::Identifier& key)
    {
        return processor.parameters().state.getProperty (key).toString();
    }

    kestrune::testing::ScopedTempHome home;
    StandInRender stand;
    const Product& plainProduct = kestrune::testing::freshProduct ("Synthesis");
    Product drawnProduct = kestrune::testing::freshProduct ("Drawn");
    std::shared_ptr<std::pair<juce::WaitableEvent, juce::WaitableEvent>> worker = std::make_shared<std::pair<juce::WaitableEvent, juce::WaitableEvent>>();
};
} // namespace

TEST_F (CabSynthesis, onlyTheNewestRequestRendersAndAFinalResultStandsOnlyWhileNoNewerRequestWasMade)
{
    auto processor = make (plainProduct);

    // Live 1, 2 and 3 queued behind a busy worker: only 3 renders, and plays as "live:3".
    holdWorker (*processor);
    for (int k : { 1, 2, 3 })
        processor->requestCabSynth (described (k), true);
    releaseWorker();
    settle (*processor);

    ASSERT_EQ (stand.taken().size(), 1u);
    EXPECT_EQ (stand.taken()[0].length, StandInRender::lengthOf (described (3)));
    EXPECT_TRUE (stand.taken()[0].live);
    EXPECT_EQ (processor->publishedCabIrName(), "live:3");
    EXPECT_EQ (lengthOfWav (*processor->publishedCabIr()), StandInRender::lengthOf (described (3)));
    EXPECT_NE (processor->publishedCabParts(), nullptr);
    {
        const std::lock_guard<std::mutex> guard (processor->renderChain().cabinet().lock);
        EXPECT_EQ (processor->renderChain().cabinet().storedResponse().size(), static_cast<std::size_t> (StandInRender::lengthOf (described (3))));
    }
    EXPECT_FALSE (processor->parameters().state.hasProperty (savedstate::userIrKey));

    // Final 4 and then live 5 before job 4 starts: 4 is never rendered, 5 plays and adopts nothing.
    holdWorker (*processor);
    processor->requestCabSynth (described (4), false);
    processor->requestCabSynth (described (5), true);
    releaseWorker();
    settle (*processor);

    ASSERT_EQ (stand.taken().size(), 2u);
    EXPECT_EQ (stand.taken()[1].length, StandInRender::lengthOf (described (5)));
    EXPECT_EQ (processor->publishedCabIrName(), "live:5");
    EXPECT_FALSE (processor->parameters().state.hasProperty (savedstate::userIrKey));

    // Final 6 rendered, but live 7 is asked for before its delivery runs: 6 is dropped, 7 plays.
    processor->requestCabSynth (described (6), false);
    waitForIdle (*processor);
    processor->requestCabSynth (described (7), true);
    settle (*processor);

    ASSERT_EQ (stand.taken().size(), 4u);
    EXPECT_EQ (processor->publishedCabIrName(), "live:7");
    EXPECT_FALSE (processor->parameters().state.hasProperty (savedstate::userIrKey));
    EXPECT_EQ (processor->lastAppliedCabGeneration(), 7);

    // Final 8 with no newer request: adopted, and the next sync stages and publishes it with its
    // shares under its key, although a preview played last.
    processor->requestCabSynth (described (8), false);
    settle (*processor);
    const auto key = stateText (*processor, savedstate::userIrKey);
    ASSERT_TRUE (key.isNotEmpty());
    EXPECT_EQ (stateText (*processor, savedstate::irNameKey), "8x10-classic");
    EXPECT_EQ (stateText (*processor, savedstate::irFromKey), cabir::State::toTomlText (described (8)));
    EXPECT_EQ (processor->lastAppliedCabGeneration(), 8);
    runTimerStep (*processor);
    EXPECT_EQ (processor->publishedCabIrName(), "user:" + key);
    EXPECT_EQ (lengthOfWav (*processor->publishedCabIr()), StandInRender::lengthOf (described (8)));
    EXPECT_NE (processor->publishedCabParts(), nullptr);

    // A live result of an older generation arriving after a newer one was applied plays nothing.
    const auto generation = processor->publishedCabIrGeneration();
    processor->deliverCabSynth (5, described (5), StandInRender::resultOf (99), true);
    EXPECT_EQ (processor->publishedCabIrGeneration(), generation);
    EXPECT_EQ (processor->publishedCabIrName(), "user:" + key);
}

TEST_F (CabSynthesis, aRenderThatFailsDeliversNothing)
{
    for (const auto mode : { StandInRender::throws, StandInRender::notFinite })
    {
        SCOPED_TRACE (mode);
        stand.mode = mode;
        auto processor = make (plainProduct);
        runTimerStep (*processor);
        const auto published = processor->publishedCabIrGeneration();

        processor->requestCabSynth (described (1), true);
        waitForIdle (*processor);
        processor->requestCabSynth (described (2), false);
        waitForIdle (*processor);
        processor->requestDrawnOnce (described (3), cabir::State::toTomlText (described (3)));
        settle (*processor);
        runTimerStep (*processor);

        EXPECT_EQ (stand.taken().size(), 3u);
        EXPECT_EQ (processor->publishedCabIrGeneration(), published);
        EXPECT_EQ (processor->lastAppliedCabGeneration(), 0);
        EXPECT_FALSE (processor->parameters().state.hasProperty (savedstate::userIrKey));
        EXPECT_EQ (processor->embeddedIrs().size(), 0u);
        EXPECT_EQ (AmpProcessor::drawnCabCache (cabir::State::toTomlText (described (3))).wav, nullptr);
        stand.calls.clear();
    }
}

TEST_F (CabSynthesis, twoProcessorsCountTheirOwnGenerationsAndShareTheDrawnCache)
{
    auto first = make (plainProduct);
    auto second = make (plainProduct);
    first->requestCabSynth (described (1), true);
    second->requestCabSynth (described (2), true);
    settle (*first);
    settle (*second);
    EXPECT_EQ (first->publishedCabIrName(), "live:1");
    EXPECT_EQ (second->publishedCabIrName(), "live:1");

    const auto text = cabir::State::toTomlText (described (3));
    first->requestDrawnOnce (described (3), text);
    settle (*first);
    second->requestDrawnOnce (described (3), text);
    settle (*second);
    EXPECT_EQ (stand.taken().size(), 3u); // the second drawn request found the first one's render
    EXPECT_NE (AmpProcessor::drawnCabCache (text).wav, nullptr);
}

TEST_F (CabSynthesis, theDefaultDrawnCabinetIsRenderedOnceAndAdoptedFromTheCacheAfterwards)
{
    const auto text = defaultAmpCabinet();
    const auto description = cabir::State::fromText (text.toRawUTF8());
    ASSERT_TRUE (description.ok);

    auto first = make (drawnProduct);
    EXPECT_EQ (stateText (*first, savedstate::irFromKey), text);
    EXPECT_EQ (stateText (*first, savedstate::irNameKey), juce::String (description.state.box));
    settle (*first);
    ASSERT_EQ (stand.taken().size(), 1u);
    EXPECT_FALSE (stand.taken()[0].live);
    const auto key = stateText (*first, savedstate::userIrKey);
    ASSERT_NE (first->embeddedIrs().find (key), nullptr);
    EXPECT_EQ (first->workspace().revision(), first->workspace().savedRevision());
    runTimerStep (*first);
    EXPECT_EQ (first->publishedCabIrName(), "user:" + key);

    // A processor made later finds the render in the cache and starts on it at once.
    auto second = make (drawnProduct);
    EXPECT_EQ (stateText (*second, savedstate::userIrKey), key);
    EXPECT_EQ (stateText (*second, savedstate::irFromKey), cabir::State::toTomlText (description.state));
    settle (*second);
    EXPECT_EQ (stand.taken().size(), 1u);
}

TEST_F (CabSynthesis, aDrawnRenderIsAdoptedOnlyWhileTheStateStillAsksForIt)
{
    const auto text = cabir::State::toTomlText (described (30));
    // A user's file chosen while the render runs (and gone again, so the next processor does not
    // start on it).
    const auto chooseUserFile = [] (AmpProcessor& p) {
        const auto file = device::IrLibrary::userFolder ("Bass IRs").getChildFile ("mine.wav");
        const auto bytes = StandInRender::resultOf (10).wav;
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes->getData(), bytes->getSize());
        EXPECT_TRUE (p.loadUserIrFile (file));
        file.deleteFile();
    };

    struct Case
    {
        const char* what;
        std::function<void (AmpProcessor&)> meanwhile;
        bool adopted;
    };
    const Case cases[] = {
        { "the state still names the text", [] (AmpProcessor&) {}, true },
        { "a user file was chosen", chooseUserFile, false },
        { "another cabinet is asked for", [] (AmpProcessor& p) { p.parameters().state.setProperty (savedstate::irFromKey, "other", nullptr); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = make (plainProduct);
        processor->parameters().state.setProperty (savedstate::irFromKey, text, nullptr);
        holdWorker (*processor);
        processor->requestDrawnOnce (described (30), text);
        c.meanwhile (*processor);
        const auto before = stateText (*processor, savedstate::userIrKey);
        releaseWorker();
        settle (*processor);

        const auto after = stateText (*processor, savedstate::userIrKey);
        EXPECT_EQ (after != before, c.adopted);
        if (c.adopted)
        {
            EXPECT_EQ (lengthOfWav (*processor->embeddedIrs().find (after)), StandInRender::lengthOf (described (30)));
        }
    }
}

TEST_F (CabSynthesis, aRestoredDrawnCabinetMissingItsBytesIsRenderedAgainAndCleanStaysClean)
{
    const auto text = cabir::State::toTomlText (described (40));

    // A saved state of a drawn cabinet whose bytes did not travel with it.
    const auto savedState = [] (AmpProcessor& processor, const juce::String& from) {
        auto state = processor.parameters().copyState();
        state.setProperty (savedstate::userIrKey, "00000000deadbeef-3", nullptr);
        state.setProperty (savedstate::irNameKey, "8x10-classic", nullptr);
        state.setProperty (savedstate::irFromKey, from, nullptr);
        return state;
    };

    for (const bool dirty : { false, true })
    {
        SCOPED_TRACE (dirty ? "dirty" : "clean");
        AmpProcessor::forgetDrawnCabs();
        auto processor = make (drawnProduct);
        settle (*processor);
        stand.calls.clear();

        processor->applyState (savedState (*processor, text));
        auto& workspace = processor->workspace();
        EXPECT_EQ (workspace.revision(), workspace.savedRevision());
        if (dirty)
        {
            workspace.beginChange();
            processor->parameters().state.setProperty ("mark", 1, nullptr);
            workspace.endChange();
        }
        const auto mark = workspace.savedRevision();

        settle (*processor);
        ASSERT_EQ (stand.taken().size(), 1u);
        const auto key = stateText (*processor, savedstate::userIrKey);
        EXPECT_NE (key, "00000000deadbeef-3");
        ASSERT_NE (processor->embeddedIrs().find (key), nullptr);
        EXPECT_EQ (lengthOfWav (*processor->embeddedIrs().find (key)), StandInRender::lengthOf (described (40)));
        if (dirty)
        {
            EXPECT_EQ (workspace.savedRevision(), mark);
            EXPECT_GT (workspace.revision(), mark);
        }
        else
        {
            EXPECT_EQ (workspace.revision(), workspace.savedRevision());
        }
    }

    // A text the description parser refuses is not rendered.
    auto processor = make (drawnProduct);
    settle (*processor);
    stand.calls.clear();
    processor->applyState (savedState (*processor, "box = \"no such box\"\n"));
    settle (*processor);
    EXPECT_TRUE (stand.taken().empty());
}

TEST_F (CabSynthesis, aProcessorDestroyedWithQueuedAndRunningJobsWaitsForTheRunningOneAndDropsTheRest)
{
    auto processor = make (plainProduct);

    // A delivery posted and not yet run, a drawn job rendering and two requests queued behind it
    // when the processor goes.
    processor->requestCabSynth (described (1), true);
    waitForIdle (*processor);
    stand.holding = true;
    stand.started.reset();
    processor->requestDrawnOnce (described (2), cabir::State::toTomlText (described (2)));
    processor->requestCabSynth (described (3), true);
    processor->requestCabSynth (described (4), false);
    ASSERT_TRUE (stand.started.wait (10000));

    std::thread releaser ([this] {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        stand.release.signal();
    });
    processor.reset();
    releaser.join();
    drainMessages();

    EXPECT_EQ (stand.taken().size(), 2u);
    EXPECT_NE (AmpProcessor::drawnCabCache (cabir::State::toTomlText (described (2))).wav, nullptr);
}

namespace
{
// The level of the processor's output over blocks of a 110 Hz sine at half scale.
float outputLevel (AmpProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double phase = 0.0;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 110.0 / 48000.0)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * phase)));
        processor.processBlock (buffer, midi);
        peak = buffer.getMagnitude (0, buffer.getNumSamples());
    }
    return peak;
}

void settleRenders (AmpProcessor& processor)
{
    for (int i = 0; i < 60000 && processor.cabSynthPool().getNumJobs() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_EQ (processor.cabSynthPool().getNumJobs(), 0);
    drainMessages();
}
} // namespace

TEST (DrawnCabinet, editionAStartsOnItsRenderedDefaultCabinetAndARestoreWithoutItsBytesRendersTheSameBytes)
{
    kestrune::testing::ScopedTempHome home;
    AmpProcessor::forgetDrawnCabs();

    // The amp block, which has no device in a fresh home, is switched off and the cabinet takes
    // the whole signal, so the cabinet alone decides what is heard: its silent response until
    // the render lands.
    auto processor = std::make_unique<AmpProcessor> (editions::kestruneBass());
    processor->stopTimer();
    kestrune::testing::setParameter (*processor, "preamp_on", 0.0f);
    kestrune::testing::setParameter (*processor, "cab_mix", 100.0f);
    processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (outputLevel (*processor, 40), 0.0f);

    settleRenders (*processor);
    const auto key = processor->parameters().state.getProperty (savedstate::userIrKey).toString();
    const auto* bytes = processor->embeddedIrs().find (key);
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (processor->parameters().state.getProperty (savedstate::irFromKey).toString(),
               cabir::State::toTomlText (cabir::State::fromText (defaultAmpCabinet().toRawUTF8()).state));

    runTimerStep (*processor);
    EXPECT_EQ (processor->publishedCabIrName(), "user:" + key);
    EXPECT_GT (outputLevel (*processor, 40), 0.01f);

    // Its state without the embedded bytes, into a new processor, with nothing in the drawn cache.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    auto tree = stateblob::read (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_TRUE (tree.getChildWithName ("EmbeddedIRs").isValid());
    tree.removeChild (tree.getChildWithName ("EmbeddedIRs"), nullptr);
    const auto stripped = stateblob::write (tree);
    AmpProcessor::forgetDrawnCabs();

    auto restored = std::make_unique<AmpProcessor> (editions::kestruneBass());
    restored->stopTimer();
    restored->setStateInformation (stripped.getData(), static_cast<int> (stripped.getSize()));
    settleRenders (*restored);

    EXPECT_EQ (restored->parameters().state.getProperty (savedstate::userIrKey).toString(), key);
    const auto* again = restored->embeddedIrs().find (key);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (*again, *bytes);
    EXPECT_EQ (restored->workspace().revision(), restored->workspace().savedRevision());
}
