#include "AmpProcessor.h"

#include "DemoLoops.h"
#include "MainLayout.h"
#include "ParameterDefaults.h"
#include "PreferenceCells.h"
#include "chain/EnvelopeFilterRefresh.h"
#include "processor/ProductVersion.h"
#include "tables/FactoryIrs.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
// The parameters whose last finite value stands in for a value that is not finite: the block
// amounts and the compressor's settings, which must not jump to their defaults mid-performance.
bool keepsLastGoodValue (const juce::String& id)
{
    static const juce::StringArray ids { "octave", "filter", "chorus", "comp", "comp_threshold", "comp_ratio" };
    return ids.contains (id);
}

// Ends a one-thread pool's worker by waiting for it, however long it takes. The pool's own
// destructor gives its worker half a second and then kills it, which takes the process down;
// and a worker can still be busy after its last job has left the queue, freeing what the job
// held, for longer than that on a loaded machine. A last job of our own names the worker; once
// it has run, the worker is asked to end and waited for, so the pool finds it gone.
void stopWorkerWaiting (juce::ThreadPool& pool)
{
    jassert (pool.getNumThreads() == 1);

    struct NameTheWorker : juce::ThreadPoolJob
    {
        NameTheWorker() : juce::ThreadPoolJob ("stop") {}
        JobStatus runJob() override
        {
            worker = juce::Thread::getCurrentThread();
            return jobHasFinished;
        }
        juce::Thread* worker = nullptr; // written by the worker, read once the job has left the pool
    } last;

    pool.addJob (&last, false);
    pool.waitForJobToFinish (&last, -1);
    if (last.worker != nullptr)
        last.worker->stopThread (-1); // waits without a time-out, so it never kills
}
} // namespace

AmpProcessor::AmpProcessor (const Product& productToUse)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      product (&productToUse),
      parameterState (*this, nullptr, "state", buildLayout (*this, productToUse, layoutStereoMode)),
      slots ([this] { return liveState(); }, [this] (const juce::ValueTree& tree) { replaceLiveState (tree); }),
      updates (prefs::UpdateStore::forProduct (juce::String::fromUTF8 (productToUse.name))),
      checker (updateConfig (productToUse, updates))
{
    checker.forgetInstalledRelease();

    bypassParameter = new juce::AudioParameterBool (juce::ParameterID { "bypass", 1 }, "Bypass", false);
    addParameter (bypassParameter);
    chainInputs.bypass = bypassParameter;
    chainInputs.hostSwitchedOff = &hostSwitchedOff;
    chainInputs.modelsLanded = [this] {
        checkBypassWires();
        pace.wake(); // the next steps of the selection sync come at 30 Hz
    };
    // Handed over once here, not by each preparation: a host may prepare on a thread of its own
    // while the message thread runs the callback.
    captured.setLoadedCallback (chainInputs.modelsLanded);

    raw.bind (parameterState, *product);
    autoStereoMode = layoutStereoMode;
    captured.setLifetime (captureAlive);

    rescanDevices();
    devices.findDefaultDevice();
    buildNonFiniteGuards();

    if (product->createEngine != nullptr)
        engine = product->createEngine (*this);

    rememberDeviceSelection (false);
    devices.markKnown();

    parameterState.state.setProperty ("cab_opening", choices::defaultFactoryIr, nullptr);

    if (! selectDrawnCab (parameterState.state))
        restoreCabIrSelection (parameterState.state);

    slots.reset();
    slots.countLiveChanges();
    parameterState.state.addListener (this);
    refreshStateBlob (true);

    chain.refreshDelayTempo();
    chain.refreshReverbType();

    cells = prefs::ProcessorCells::of (*product);
    chainInputs.viewLitByGuitar = cells.viewLitByGuitar;

    // Six guitar strings at 440 Hz until the first tick sets the product's tuning.
    tunerDriver.analysis.midiNotes = { 40, 45, 50, 55, 59, 64 };
    tunerDriver.analysis.reference = 440.0;
    tunerDriver.analysis.setStrings();

    pace.start();
}

AmpProcessor::~AmpProcessor()
{
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating(); messages != nullptr && ! messages->isThisTheMessageThread())
        teardownLock = std::make_unique<juce::MessageManagerLock>();

    stopTimer();
    reports.hold();
    savedState.holdRestores();
    parameterState.state.removeListener (this);
    cabPool.removeAllJobs (true, -1);
    stopWorkerWaiting (cabPool);
    // Cabinet renders already posted find the token gone and touch nothing.
    cabSynthAlive.reset();
    // Capture results still on their way find the token gone and touch nothing.
    captureAlive.reset();
    capturePool.removeAllJobs (true, -1);
    stopWorkerWaiting (capturePool);
    masterReference.clear();
    savedState.dropPostedRestores();
    engine.reset();
    // The stages, the pools (their workers ended above), the update checker (which stops its
    // thread), the update store, the workspace and the parameter state follow in the reverse of
    // their declaration order.
}

juce::AudioProcessorValueTreeState::ParameterLayout AmpProcessor::buildLayout (AmpProcessor& self, const Product& product,
                                                                               std::int32_t& stereoMode)
{
    if (product.init != nullptr)
        product.init (product);

    LayoutOptions options;
    if (product.adjustDefaults != nullptr)
        product.adjustDefaults (product, options);

    // The edition's adjustment cannot change the stereo mode or the chain.
    if (product.chainKind == 1)
        options.stereoMode = 0;
    else if (self.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        options.stereoMode = 2;
    else
        options.stereoMode = self.getTotalNumInputChannels() >= 2 ? 1 : 0;

    options.bassChain = product.chainKind == 1;
    stereoMode = options.stereoMode;

    auto layout = params::mainLayout (juce::String::fromUTF8 (product.name), options);
    if (product.addParameters != nullptr)
        product.addParameters (product, layout);

    return layout;
}

wendmark::appkit::UpdateChecker::Config AmpProcessor::updateConfig (const Product& product,
                                                                    const std::shared_ptr<prefs::UpdateStore>& store)
{
    wendmark::appkit::UpdateChecker::Config config;
    config.repository = "vashtrel/kestrune-amp";
    config.tagPrefix = product.chainKind == 1 ? "bass-" : "";
    config.productName = juce::String::fromUTF8 (product.name);
    config.currentVersion = productVersion;
    config.store = [store] { return store->userSettings(); };
    config.lastSeenKey = "updateLastSeenLatest";
    config.lastCheckKey = "updateLastCheckEpoch";
    config.autoCheckKey = "updateAutoCheck";
    config.intervalMs = 86400000;
    config.timeoutMs = 5000;
    return config;
}

void AmpProcessor::buildNonFiniteGuards()
{
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        auto* value = parameterState.getRawParameterValue (ranged->getParameterID());
        if (value == nullptr)
            continue;

        const auto reset = ranged->getNormalisableRange().convertFrom0to1 (params::resetValue (*ranged, defaultDeviceIndex()));
        nonFiniteGuards.push_back ({ value, reset, keepsLastGoodValue (ranged->getParameterID()), reset });
    }
}

void AmpProcessor::releaseResources()
{
    holdHostNotifications();
}

void AmpProcessor::holdHostNotifications()
{
    if (wrapperType == wrapperType_Standalone)
        return;
    reports.hold();
    savedState.holdRestores();
}

void AmpProcessor::resumeHostNotifications()
{
    if (wrapperType == wrapperType_Standalone)
        return;
    savedState.resumeRestores();
    reports.resume();
}

void AmpProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    savedState.save (destination);
}

void AmpProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateLoaded = true;
    savedState.restore (data, sizeInBytes);
}

// After the live state was replaced: for the next five seconds the restored device and its
// positions are re-applied, and the device store leaves them alone.
void AmpProcessor::armDeviceRestore()
{
    devices.openRestoreWindow();
    cabinet.holdRestoredChoice();

    if (engine != nullptr)
        engine->resync();

    devices.recordRestoredValues();
}

void AmpProcessor::rescanDevices()
{
    if (devices.rescan (getName()))
        armDeviceRestore();
}

void AmpProcessor::syncDeviceSelection()
{
    syncSelections();
    devices.rememberMovedDevice();
}

EnvelopeFilter::Settings AmpProcessor::envelopeFilterSettings (EnvelopeFilter::Settings base) const
{
    return kestruneamp::envelopeFilterSettings (chain.envelopeFilterParameters(), base);
}

juce::ValueTree AmpProcessor::liveState()
{
    return parameterState.copyState();
}

void AmpProcessor::replaceLiveState (const juce::ValueTree& tree)
{
    parameterState.replaceState (tree.createCopy());
    armDeviceRestore();
}

const juce::String AmpProcessor::getName() const
{
    return juce::String::fromUTF8 (product->name);
}

void AmpProcessor::loadDemoLoop (std::int32_t index)
{
    demo.load (demoLoops (product->chainKind == 1), index, getSampleRate());
}

juce::String AmpProcessor::hostDescription() const
{
    auto text = juce::String::fromUTF8 (product->name) + "  " + getWrapperTypeDescription (wrapperType);

    if (wrapperType == wrapperType_Standalone)
        return text;

    const juce::PluginHostType host;
    if (host.type != juce::PluginHostType::UnknownHost)
        return text + " in " + host.getHostDescription();

    const auto hostName = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
    return hostName.isNotEmpty() ? text + " in " + hostName : text;
}
juce::AudioProcessorEditor* AmpProcessor::createEditor()
{
    pace.wake(); // an open editor keeps the timer at 30 Hz
    return product->createEditor != nullptr ? product->createEditor (*this) : nullptr;
}

double AmpProcessor::tailLengthSeconds (std::int32_t chainKind, float delayTail, float reverbTail, float cabIrSeconds)
{
    double t = chainKind == 1 ? 0.17101265341043473 : 0.1;
    t += static_cast<double> (delayTail);
    t += static_cast<double> (reverbTail);
    t += static_cast<double> (cabIrSeconds);
    return std::min (std::max (t, 8.0), 30.0);
}

double AmpProcessor::getTailLengthSeconds() const
{
    return tailLengthSeconds (product->chainKind, chain.delayTailSeconds(), chain.reverbTailSeconds(), chain.cabinet().responseSeconds());
}

void AmpProcessor::timerCallback()
{
    const auto liveChanges = slots.liveChangeCount();

    if (engine != nullptr)
        engine->tick();

    slots.tick();
    restoreDeviceSelection();
    syncSelections();
    runTunerAnalysis();
    storeDeviceSelection();
    refreshStateBlob (false);

    pace.afterTick (timerHasWork (liveChanges));
    // A change that came while this tick decided to rest found the timer still running: it wakes
    // it now. (The change counts before it wakes, and the rest begins before this look.)
    if (pace.isResting() && slots.liveChangeCount() != liveChanges)
        pace.wake();
}

bool AmpProcessor::timerHasWork (std::uint64_t liveChanges)
{
    const bool changed = liveChanges != liveChangesSeen;
    liveChangesSeen = liveChanges;
    return changed || getActiveEditor() != nullptr || ! slots.settled() || pendingRestores() > 0
           || devices.remembered().restoreTicks > 0 || isStateDirty() || capturePool.getNumJobs() > 0 || cabPool.getNumJobs() > 0;
}
} // namespace kestruneamp
