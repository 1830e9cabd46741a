#pragma once

#include "DeviceListing.h"
#include "NonFiniteGuard.h"
#include "Product.h"
#include "ProductEngine.h"
#include "RawParameters.h"
#include "RenderChain.h"
#include "UpdateChecker.h"
#include "UpdateStore.h"
#include "Workspace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace kestruneamp
{
// The one audio processor of every edition; what differs between editions is the Product record
// it is built with. It owns the parameter state "state", the workspace with its slots and undo
// history, the update check, the edition's engine and, as plain members, the stages of the chain.
// The host calls its audio-processor operations; editors hold a reference to it, call its
// services and read its published atomics. Constructed and destroyed on the message thread.
class alignas (64) AmpProcessor : public juce::AudioProcessor,
                                  public juce::Timer,
                                  public juce::ValueTree::Listener
{
public:
    explicit AmpProcessor (const Product& product);
    ~AmpProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const Product& getProduct() const noexcept { return *product; }

    // The tail the host hears after the input stops: a per-chain constant plus the delay's, the
    // reverb's and the cabinet response's tails, within 8 to 30 seconds.
    static double tailLengthSeconds (std::int32_t chainKind, float delayTail, float reverbTail, float cabIrSeconds);

    // Demo loops: loads row index of the product's loop table into the loop buffer (message thread).
    void loadDemoLoop (std::int32_t index);

    // The product, the wrapper it runs in and, in a plug-in, the host ("KestruneBass  VST3 in Reaper").
    juce::String hostDescription() const;

private:
    // Held from the start of the destructor until the last member is gone, when a host destroys
    // the processor off the message thread (Linux plug-in hosts do): no timer or asynchronous
    // call of the processor may run on the message thread while it is torn down.
    std::unique_ptr<juce::MessageManagerLock> teardownLock;

    // Declared early: the edition is set before anything else, and the guards go last.
    const Product* const product;
    std::vector<NonFiniteGuard> nonFiniteGuards;           // audio thread after construction
    std::int32_t layoutStereoMode = 0;                     // the stereo mode the layout started with

public:
    //==============================================================================
    // Parameters.
    juce::AudioProcessorValueTreeState parameters;
    juce::AudioParameterBool* bypassParameter = nullptr;  // owned by the processor's parameter list
    RawParameters raw;                                     // looked up at construction

    // State slots and undo history.
    Workspace workspace;
    std::atomic<bool> stateDirty { true };                // any thread (atomic): the parameter tree changed

    // Update check; the checker is started only by the editors.
    std::shared_ptr<prefs::UpdateStore> updateStore;
    wendmark::appkit::UpdateChecker updateChecker;

    // Background work: the captured block's model loads and fits, and cabinet synthesis.
    juce::ThreadPool capturePool { 1 };
    juce::ThreadPool cabPool { 1 };
    std::atomic<int> cabSynthGeneration { 0 };
    std::shared_ptr<int> cabSynthAlive = std::make_shared<int> (0);

    // MIDI as the console editors take it over: written by the audio thread, taken by exchanging
    // with -1 (any thread, atomic).
    std::atomic<int> midiProgram { -1 };
    std::array<std::atomic<int>, 128> midiCc;

    // Device selection. Seam: the captured block's device list (the capture-player issue moves it
    // into kestruneamp::core::CapturedBlock and fills it through rescanDevices).
    std::vector<device::DeviceView> devices;               // message thread
    std::int32_t defaultDeviceIndex = 0;
    int deviceRestoreTicks = 0;
    bool deviceSelectionKnown = false;

    // Stereo.
    std::int32_t lastAutoStereoMode = 0;
    bool stateWasLoaded = false;

    // Machine preference cells, taken at construction.
    std::atomic<int>* humMainsCell = nullptr;
    std::atomic<int>* humLastOnCell = nullptr;
    std::atomic<bool>* viewLitByGuitarCell = nullptr;
    std::atomic<float>* humWidthPlayingCell = nullptr;
    std::atomic<float>* humWidthQuietCell = nullptr;
    std::atomic<float>* humUpToCell = nullptr;

    // The demo loop played into the input in place of the instrument.
    juce::AudioBuffer<float> demoRiff;                     // under demoRiffLock
    juce::SpinLock demoRiffLock;
    double demoRiffHostRate = 0.0;                         // set by prepareToPlay
    double demoRiffRate = 0.0;                             // under demoRiffLock
    double demoRiffPosition = 0.0;                         // under demoRiffLock
    std::atomic<bool> demoRiffPlaying { false };          // any thread (atomic)
    std::int32_t demoLoopIndex = -1;                       // message thread

    // The edition's engine; null when the Product has none.
    std::unique_ptr<ProductEngine> engine;

    //==============================================================================
    // The render chain: every stage with its buffers and published values (RenderChain.h).
    // Declared after the pools, so the stages go first when the processor is destroyed.
    RenderChain chain { *this };

    // Audio thread: one sub-block of at most the prepared size through the chain.
    void renderBlock (juce::AudioBuffer<float>& buffer);

    // Message thread: grows the amp's bypass wire to the live latency, reports its first shortfall
    // and tells the host the processor's latency when it changed.
    void checkBypassWires();

private:
    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { markStateDirty(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { markStateDirty(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { markStateDirty(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { markStateDirty(); }
    void valueTreeRedirected (juce::ValueTree&) override { markStateDirty(); }
    void markStateDirty() noexcept { stateDirty.exchange (true); }

    static juce::AudioProcessorValueTreeState::ParameterLayout buildLayout (AmpProcessor& self, const Product& product,
                                                                            std::int32_t& stereoMode);
    static wendmark::appkit::UpdateChecker::Config updateConfig (const Product& product,
                                                                 const std::shared_ptr<prefs::UpdateStore>& store);
    void findDefaultDevice();
    void buildNonFiniteGuards();
    juce::ValueTree liveState();
    void replaceLiveState (const juce::ValueTree& tree);

    // Steps other subsystems fill in (AmpProcessorSeams.cpp names the issue of each).
    void setUpChainStages();
    void rescanDevices();
    void rememberDeviceSelection (int clear);
    bool selectDrawnCab (juce::ValueTree& tree);
    void restoreCabIrSelection (juce::ValueTree& tree);
    void refreshDelayTempo();
    void refreshReverbType();
    void restoreDeviceSelection();
    void syncSelections();
    void runTunerAnalysis();
    void storeDeviceSelection();
    void refreshStateBlob (bool force);
    void armDeviceRestore();
    float delayTailSeconds() const;
    float reverbTailSeconds() const;
    float cabIrSeconds() const;

    // Seam: the cached state blob (the saved-state issue builds its full form).
    std::recursive_mutex blobMutex;
    juce::MemoryBlock stateBlob;                           // under blobMutex

    JUCE_DECLARE_WEAK_REFERENCEABLE (AmpProcessor)
    JUCE_DECLARE_NON_COPYABLE (AmpProcessor)
};
} // namespace kestruneamp
