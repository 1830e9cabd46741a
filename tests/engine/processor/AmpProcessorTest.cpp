#include "AllocationCounter.h"
#include "MessageLoop.h"
#include "TestDevices.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockLayout.h"
#include "processor/Editions.h"
#include "processor/PreferenceCells.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::CountingEngine;
using kestrune::testing::freshProduct;
using kestrune::testing::rawValue;
using kestrune::testing::runTimerStep;
using kestrune::testing::ScopedDevices;
using kestrune::testing::setParameter;
using kestrune::testing::withEngine;

namespace
{
// Writes the raw value as the audio thread reads it, bypassing the parameter (as a broken host
// value or preset would arrive).
void setRaw (AmpProcessor& processor, const char* id, float value)
{
    processor.parameters().getRawParameterValue (id)->store (value);
}

Product guitarProduct (bool compressor)
{
    auto product = freshProduct ("Guitar", 2);
    product.guitarCompressor = compressor;
    product.addParameters = [] (const Product&, params::Layout& layout) { params::addBlockParameters (layout, {}); };
    return product;
}

// Edition A's engine record with an editor factory, as the shipped record has one; the
// framework's generic editor stands in for the edition's own.
const Product& editionAWithEditor()
{
    static const Product product = [] {
        auto record = editions::kestruneBass();
        record.createEditor = [] (AmpProcessor& processor) -> juce::AudioProcessorEditor* { return new juce::GenericAudioProcessorEditor (processor); };
        return record;
    }();
    return product;
}
} // namespace

TEST (AmpProcessor, choosesTheNamedDefaultDeviceWhenInstalledElseTheFirst)
{
    {
        ScopedDevices devices (editions::kestruneBass().name, { { "Alpha", "a" }, { "Beta", "b" }, { "Soldano X88-IR Crunch", "s" } });
        AmpProcessor processor (editions::kestruneBass());
        EXPECT_EQ (processor.defaultDeviceIndex(), 2);
        EXPECT_EQ (processor.capturedBlock().devices().size(), 3);
        EXPECT_EQ (rawValue (processor, "preamp_device"), 2.0f);

        // The device's guard resets a value that is not a number to the default device.
        setRaw (processor, "preamp_device", std::numeric_limits<float>::quiet_NaN());
        juce::AudioBuffer<float> buffer (2, 16);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (rawValue (processor, "preamp_device"), 2.0f);
    }

    ScopedDevices devices (editions::kestruneBass().name, { { "Alpha", "a" }, { "Beta", "b" } });
    AmpProcessor processor (editions::kestruneBass());
    EXPECT_EQ (processor.defaultDeviceIndex(), 0);
}

TEST (AmpProcessor, takesItsPreferenceCellsAndRunsItsTimerAtThirtyHertz)
{
    const auto& product = freshProduct ("Cells");
    AmpProcessor processor (product);

    const auto& cells = processor.preferenceCells();
    EXPECT_EQ (cells.humMains, prefs::humMains (product));
    EXPECT_EQ (cells.humLastOn, prefs::humLastOn (product));
    EXPECT_EQ (cells.viewLitByGuitar, prefs::viewLitByGuitar (product));
    EXPECT_EQ (cells.humWidthPlaying, prefs::humWidthPlaying (product));
    EXPECT_EQ (cells.humWidthQuiet, prefs::humWidthQuiet (product));
    EXPECT_EQ (cells.humUpTo, prefs::humUpTo (product));

    EXPECT_TRUE (processor.isTimerRunning());
    EXPECT_EQ (processor.getTimerInterval(), 1000 / 30);
}

TEST (AmpProcessor, startsWithoutMidiStateWithTheOpeningCabinetAndWithoutChecking)
{
    AmpProcessor processor (editionAWithEditor());

    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (processor.midiController (cc), -1);
    EXPECT_EQ (processor.midiProgram(), -1);
    EXPECT_EQ (static_cast<int> (processor.parameters().state.getProperty ("cab_opening")), 29);
    EXPECT_FALSE (processor.updateChecker().isChecking());
    EXPECT_EQ (processor.updateChecker().getConfig().tagPrefix, "bass-");
    EXPECT_EQ (processor.updateChecker().getConfig().currentVersion, "0.5.0");
    const auto* bypass = dynamic_cast<juce::AudioParameterBool*> (processor.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_TRUE (processor.getParameters().contains (processor.getBypassParameter()));
    EXPECT_EQ (processor.getBypassParameter()->getName (100), "Bypass");
    EXPECT_EQ (processor.productEngine(), nullptr);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 8.0);

    // The workspace starts from the state as built.
    EXPECT_TRUE (processor.workspace().activeHistory().undoSteps.empty());
    EXPECT_EQ (static_cast<int> (processor.workspace().activeHistory().baseline.getProperty ("cab_opening")), 29);
}

TEST (AmpProcessor, theTailIsAtLeastEightAndAtMostThirtySeconds)
{
    EXPECT_DOUBLE_EQ (AmpProcessor::tailLengthSeconds (1, 0.0f, 0.0f, 0.0f), 8.0);
    EXPECT_DOUBLE_EQ (AmpProcessor::tailLengthSeconds (1, 5.0f, 2.0f, 3.0f), 0.17101265341043473 + 10.0);
    EXPECT_DOUBLE_EQ (AmpProcessor::tailLengthSeconds (2, 7.0f, 0.5f, 0.5f), 8.1);
    EXPECT_DOUBLE_EQ (AmpProcessor::tailLengthSeconds (1, 1.0e6f, 0.0f, 0.0f), 30.0);
}

TEST (AmpProcessor, theStereoModeStartsFromTheChainAndTheWrapper)
{
    {
        AmpProcessor bass (editions::kestruneBass());
        EXPECT_EQ (bass.lastAutoStereoMode(), 0);
    }

    const auto guitar = guitarProduct (false);
    {
        AmpProcessor plugin (guitar); // two input channels
        EXPECT_EQ (plugin.lastAutoStereoMode(), 1);
        EXPECT_EQ (plugin.parameters().getParameter ("stereo_mode")->getDefaultValue(), 0.5f);
    }

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    AmpProcessor standalone (guitar);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (standalone.lastAutoStereoMode(), 2);
    EXPECT_EQ (standalone.hostDescription(), juce::String (guitar.name) + "  Standalone");
}

TEST (AmpProcessor, looksUpTheRawValuesOfItsOwnChainOnly)
{
    AmpProcessor bass (editions::kestruneBass());
    EXPECT_NE (bass.rawParameters().rawComp, nullptr);
    EXPECT_NE (bass.rawParameters().rawBassHpfOn, nullptr);
    EXPECT_NE (bass.rawParameters().rawPreampEqBandQ[2], nullptr);
    EXPECT_EQ (bass.rawParameters().rawDriveGain, nullptr);
    EXPECT_EQ (bass.rawParameters().rawBlockOn[BlockRow::tuner], nullptr); // edition A's tuner has no switch
    EXPECT_NE (bass.rawParameters().rawBlockOn[BlockRow::amp], nullptr);
    EXPECT_EQ (bass.rawParameters().rawBlockPresent[BlockRow::comp], nullptr);
    EXPECT_NE (bass.rawParameters().rawBlockPresent[BlockRow::chorus], nullptr);

    const auto plain = guitarProduct (false);
    AmpProcessor guitar (plain);
    EXPECT_EQ (guitar.rawParameters().rawComp, nullptr);
    EXPECT_EQ (guitar.rawParameters().rawOctave, nullptr);
    EXPECT_EQ (guitar.rawParameters().rawAmpBlendWet, nullptr);
    EXPECT_NE (guitar.rawParameters().rawInTrim, nullptr);

    const auto compressing = guitarProduct (true);
    AmpProcessor withCompressor (compressing);
    EXPECT_NE (withCompressor.rawParameters().rawCompRatio, nullptr);
    EXPECT_EQ (withCompressor.rawParameters().rawChorus, nullptr);
}

TEST (AmpProcessor, theGuardKeepsValuesThatAreNotNumbersOutOfTheChainWithoutAllocating)
{
    AmpProcessor processor (editions::kestruneBass());
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    setParameter (processor, "comp_ratio", 6.5f);
    processor.processBlock (buffer, midi);

    setRaw (processor, "comp_ratio", std::numeric_limits<float>::quiet_NaN());
    setRaw (processor, "in_trim", std::numeric_limits<float>::infinity());
    setRaw (processor, "octave", -std::numeric_limits<float>::infinity());

    {
        kestrune::testing::ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.count(), 0);
    }

    EXPECT_EQ (rawValue (processor, "comp_ratio"), 6.5f); // its last finite value
    EXPECT_EQ (rawValue (processor, "in_trim"), 0.0f);    // its reset value
    EXPECT_EQ (rawValue (processor, "octave"), 0.0f);     // never changed: its reset value was its last
}

TEST (AmpProcessor, anyChangeOfTheParameterTreeMarksTheStateDirty)
{
    AmpProcessor processor (editions::kestruneBass());
    processor.stopTimer(); // its blob refresh would take the mark

    processor.refreshStateBlob (true); // a build takes the mark
    ASSERT_FALSE (processor.isStateDirty());
    processor.parameters().getParameter ("gate_on")->setValueNotifyingHost (1.0f);
    kestrune::testing::runMessagesUntil ([&processor] { return processor.isStateDirty(); }, 2000);
    EXPECT_TRUE (processor.isStateDirty());

    processor.refreshStateBlob (true); // a build takes the mark
    ASSERT_FALSE (processor.isStateDirty());
    processor.parameters().state.setProperty ("cab_ir_name", "Mine", nullptr);
    EXPECT_TRUE (processor.isStateDirty());

    processor.refreshStateBlob (true); // a build takes the mark
    ASSERT_FALSE (processor.isStateDirty());
    auto replacement = processor.parameters().copyState();
    processor.parameters().replaceState (replacement);
    EXPECT_TRUE (processor.isStateDirty());
}

TEST (AmpProcessor, processorsOfOneProductShareTheirUpdateStoreWhileAnyLives)
{
    const auto& product = freshProduct ("Updates");
    std::weak_ptr<prefs::UpdateStore> first;

    {
        AmpProcessor one (product);
        AmpProcessor two (product);
        EXPECT_EQ (one.updateStore(), two.updateStore());
        EXPECT_EQ (one.updateStore()->getLockName(), juce::String (product.name) + ".update.settings");
        first = one.updateStore();
    }

    EXPECT_TRUE (first.expired());
    AmpProcessor three (product);
    EXPECT_NE (three.updateStore(), nullptr);
}

TEST (AmpProcessor, forgetsAStoredLatestVersionThatIsAlreadyInstalled)
{
    const auto& product = freshProduct ("Installed");
    const auto file = juce::File (juce::String (wendmark::platform::userApplicationSupport().string()))
                          .getChildFile ("Vashtrel")
                          .getChildFile (product.name)
                          .getChildFile ("update.settings");

    auto storeLatest = [&file] (const char* version) {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile properties (file, options);
        properties.setValue ("updateLastSeenLatest", version);
        properties.saveIfNeeded();
    };

    storeLatest ("0.5.0");
    {
        AmpProcessor processor (product);
        EXPECT_FALSE (processor.updateStore()->userSettings()->containsKey ("updateLastSeenLatest"));
        EXPECT_FALSE (processor.updateChecker().storedUpdateAvailable());
    }

    storeLatest ("0.6.0");
    AmpProcessor processor (product);
    EXPECT_EQ (processor.updateStore()->userSettings()->getValue ("updateLastSeenLatest"), "0.6.0");
    EXPECT_TRUE (processor.updateChecker().storedUpdateAvailable());
}

TEST (AmpProcessor, eachTimerStepTicksTheEngineAndTheWorkspace)
{
    const auto product = withEngine (freshProduct ("Engine"));
    CountingEngine::ticks = CountingEngine::destroyed = 0;

    {
        AmpProcessor processor (product);
        ASSERT_NE (processor.productEngine(), nullptr);
        processor.stopTimer();

        setParameter (processor, "gate_threshold", -40.0f);
        for (int i = 0; i < 13; ++i)
            runTimerStep (processor);

        EXPECT_EQ (CountingEngine::ticks, 13);
        EXPECT_EQ (processor.workspace().activeHistory().undoSteps.size(), 1u);

        const auto resyncs = CountingEngine::resyncs;
        processor.workspace().undo();
        EXPECT_EQ (CountingEngine::resyncs, resyncs + 1); // the live state was replaced
        EXPECT_EQ (rawValue (processor, "gate_threshold"), -50.0f);
    }

    EXPECT_EQ (CountingEngine::destroyed, 1);
}

TEST (AmpProcessor, destroyingItWaitsForARunningCabinetJob)
{
    std::atomic<bool> finished { false };
    {
        AmpProcessor processor (editions::kestruneBass());
        std::atomic<bool> started { false };
        processor.cabSynthPool().addJob ([&started, &finished] {
            started = true;
            juce::Thread::sleep (200);
            finished = true;
        });

        while (! started)
            juce::Thread::yield();
    }
    EXPECT_TRUE (finished.load());
}

TEST (AmpProcessor, destroyingItWaitsForAWorkerStillFreeingAFinishedJob)
{
    // A finished job's captures are freed on the worker after the job has left the queue; here
    // that takes longer than the half second a pool gives its worker before killing it.
    struct SlowToFree
    {
        std::atomic<bool>* freed = nullptr;
        ~SlowToFree()
        {
            juce::Thread::sleep (800);
            *freed = true;
        }
    };

    std::atomic<bool> freed { false };
    {
        AmpProcessor processor (editions::kestruneBass());
        processor.stopTimer();
        auto held = std::make_shared<SlowToFree>();
        held->freed = &freed;
        processor.cabSynthPool().addJob ([held] {});
        held.reset(); // the job holds the last reference

        for (int i = 0; i < 10000 && processor.cabSynthPool().getNumJobs() > 0; ++i)
            juce::Thread::sleep (1);
        ASSERT_EQ (processor.cabSynthPool().getNumJobs(), 0);
    }
    EXPECT_TRUE (freed.load());
}

TEST (AmpProcessor, describesItsHostAndMakesAnEditor)
{
    AmpProcessor processor (editionAWithEditor());
    const auto hostName = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
    EXPECT_EQ (processor.hostDescription(), "KestruneBass  Undefined in " + hostName);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (editor, nullptr);
}

TEST (AmpProcessor, anEditionWithoutAnEditorFactoryHasNoEditor)
{
    AmpProcessor processor (editions::kestruneBass());
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
}

TEST (AmpProcessor, aSavedStateComesBackWhole)
{
    AmpProcessor processor (editions::kestruneBass());
    setParameter (processor, "out_trim", 4.5f);
    processor.workspace().storeSlot (2, processor.parameters().copyState(), "Copy");

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    setParameter (processor, "out_trim", -3.0f);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_FLOAT_EQ (rawValue (processor, "out_trim"), 4.5f);
    EXPECT_TRUE (processor.workspace().slot (2).has_value());
}

TEST (AmpProcessor, aHostMayDestroyItOffTheMessageThreadWhileItsTimerRuns)
{
    // Plug-in hosts on Linux tear plug-ins down on their own threads: the destructor holds the
    // message thread off while it runs, so no timer step meets a half-destroyed processor.
    for (int round = 0; round < 5; ++round)
    {
        auto processor = std::make_unique<AmpProcessor> (editions::kestruneBass());
        kestrune::testing::pumpMessages (40); // a timer step or so

        std::atomic<bool> destroyed { false };
        std::thread host ([&processor, &destroyed] {
            processor.reset();
            destroyed = true;
        });

        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&destroyed] { return destroyed.load(); }, 10000));
        host.join();
    }
}
