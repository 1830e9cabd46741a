#pragma once

#include "ChainInputs.h"
#include "DemoLoopPlayer.h"
#include "DeviceSelection.h"
#include "MidiRecord.h"
#include "NonFiniteGuard.h"
#include "Product.h"
#include "ProductEngine.h"
#include "RawParameters.h"
#include "RenderChain.h"
#include "RestoreQueue.h"
#include "UpdateChecker.h"
#include "UpdateStore.h"
#include "Workspace.h"
#include "cabir/CabIrChoice.h"
#include "cabir/EmbeddedIrs.h"
#include "capture/CapturedBlock.h"
#include "chain/EnvelopeFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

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
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return product->createEditor != nullptr; }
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
    // The demo loop's player: its play flag, position and loaded row.
    DemoLoopPlayer& demoLoop() noexcept { return demo; }
    const DemoLoopPlayer& demoLoop() const noexcept { return demo; }

    // MIDI as the console editors take it over: the last program change and the last value of
    // each controller, -1 where nothing new arrived. Taking leaves -1 in the entry's place. Any
    // thread (atomic).
    int takeMidiProgram() noexcept { return midi.takeProgram(); }
    int takeMidiController (int controller) noexcept { return midi.takeController (controller); }
    int midiProgram() const noexcept { return midi.program(); }
    int midiController (int controller) const noexcept { return midi.controller (controller); }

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

    // Background work: the captured block's model loads and fits, and cabinet synthesis. The
    // capture jobs' posted results hold captureAlive weakly and do nothing once it is gone.
    juce::ThreadPool capturePool { 1 };
    std::shared_ptr<int> captureAlive = std::make_shared<int> (0);
    juce::ThreadPool cabPool { 1 };
    std::atomic<int> cabSynthGeneration { 0 };
    std::shared_ptr<int> cabSynthAlive = std::make_shared<int> (0);

    // MIDI as the console editors take it over: written by the audio thread.
    MidiRecord midi;

    //==============================================================================
    // Device selection, saved state and restore (AmpProcessorSelection.cpp, AmpProcessorState.cpp).
    // All message thread unless marked.
    bool restoreSelections = true;                         // the next selection sync keeps the restored cabinet
    EmbeddedIrs embeddedIrs;                               // any thread (its own lock)
    std::atomic<int> pendingRestores { 0 };                // any thread (atomic): accepted, not yet applied

    // The index of the default device, handed to the parameters' reset values.
    std::int32_t defaultDeviceIndex() const noexcept { return devices.defaultDeviceIndex(); }
    // What the device selection remembers, and the ticks left in its restore window; for tests
    // and diagnostics.
    const DeviceSelection::Memory& deviceSelectionMemory() const noexcept { return devices.remembered(); }

    // Rescans the device library and keeps the selected device by its key.
    void rescanDevices();
    // Remembers the selected device and its tone positions by name in the state; false (nothing
    // written) when the device parameter does not name the applied device. With force every
    // position property is written afresh.
    bool rememberDeviceSelection (bool force);
    // Remembers the position name of one measurement (0..5) in the state.
    void rememberMeasurementPosition (int section);
    // In the restore window after a state load: the remembered device and positions back into
    // the parameters, by name, as one workspace change.
    void restoreDeviceSelection();
    // Brings the amp block, the gate and the cabinet in line with the parameters, a step at a
    // time, and starts the amp block's background jobs. Quiet when nothing changed.
    void syncSelections();
    // Hands the amp blend's wet amount and crossover to the rig player, under blendMutex.
    void updateAmpBlend();
    // Makes the edition's default drawn cabinet the cabinet of a "state" tree; false when it has none.
    bool selectDrawnCab (juce::ValueTree& tree);
    // The envelope filter's settings as the current parameters define them; any thread.
    EnvelopeFilter::Settings envelopeFilterSettings (EnvelopeFilter::Settings base) const;
    // Writes a user impulse-response file's choice into a "state" tree.
    void setCabIrProperties (juce::ValueTree& tree, const juce::File& file, const juce::File& folder, const juce::String& key);

    //==============================================================================
    // The cabinet's impulse response (AmpProcessorCabinet.cpp). Message thread unless marked.

    // The two microphone shares of a synthesised cabinet; defined with cabinet synthesis.
    struct CabParts;

    // The last published response: its bytes, a count advanced by every publication, whether the
    // selection published it, the shares of a synthesised cabinet, and its name ("user:" with the
    // key, "factory:" with the row).
    std::shared_ptr<const juce::MemoryBlock> publishedCabIr;
    std::int32_t publishedCabIrGeneration = 0;
    bool publishedCabIrFromSelection = false;
    std::shared_ptr<const CabParts> publishedCabParts;
    juce::String publishedCabIrName() const; // any thread

    // A "state" tree whose embedded response is missing gets the user's file back: the file its
    // "cab_ir_from" names inside the user folder first, else the first usable file there; other
    // trees are walked to their "state" children. Only the bass chain restores.
    void restoreCabIrSelection (juce::ValueTree& tree);
    // The choice the live state makes.
    CabIrChoice currentCabIr() const;
    // Publishes a response for the editors unless the selection already published this name.
    void publishCabIr (std::shared_ptr<const juce::MemoryBlock> bytes, const juce::String& name,
                       std::shared_ptr<const CabParts> parts);
    // Makes a user's file the cabinet choice; false, with nothing changed, when it is refused.
    bool loadUserIrFile (const juce::File& file);

    // Save side: the cached blob, the tree's tags and embedded files, the preset form.
    void refreshStateBlob (bool force);
    void embedCabIrs (juce::ValueTree& tree) const;
    void tagProduct (juce::ValueTree& tree) const;
    void storeDeviceSelection();
    juce::ValueTree presetState();

    // Restore side; applyState and the tree steps are also the preset loads' (message thread).
    void applyState (juce::ValueTree tree);
    bool chainMatches (const juce::ValueTree& tree) const;
    void restoreEmbeddedIrs (juce::ValueTree& tree);
    static void stripProductTags (juce::ValueTree& tree);
    void migrateLegacyState (juce::ValueTree& tree) const;
    static void offsetParamValue (juce::ValueTree& node, const juce::String& id, float delta, float low, float high);
    void applyCabDefaults (juce::ValueTree& tree);
    void armDeviceRestore();

private:
    void applyPendingRestores();
    void postPendingRestores();
    void restoreCabinetChoices (juce::ValueTree& tree);

    juce::CriticalSection blobMutex;                       // recursive, priority-inheriting
    juce::MemoryBlock stateBlob;                           // any thread, under blobMutex
    int blobActiveSlot = -1;
    std::vector<juce::ValueTree> blobSlotTrees;            // the very slot trees of the last build
    int blobTicks = 0;
    RestoreQueue restoreQueue;                             // any thread (its own lock)
    bool applyingRestores = false;
    std::shared_ptr<int> restoresAlive = std::make_shared<int> (0); // posted restores hold it weakly

public:
    // Stereo.
    std::int32_t lastAutoStereoMode = 0;
    std::atomic<bool> stateWasLoaded { false };           // any thread (atomic): set by every set-state call

    // Machine preference cells, taken at construction.
    std::atomic<int>* humMainsCell = nullptr;
    std::atomic<int>* humLastOnCell = nullptr;
    std::atomic<bool>* viewLitByGuitarCell = nullptr;
    std::atomic<float>* humWidthPlayingCell = nullptr;
    std::atomic<float>* humWidthQuietCell = nullptr;
    std::atomic<float>* humUpToCell = nullptr;

    // The demo loop played into the input in place of the instrument.
    DemoLoopPlayer demo;

    // The edition's engine; null when the Product has none.
    std::unique_ptr<ProductEngine> engine;

    //==============================================================================
    // The amp block: its devices, the selected device and the rig player that plays it. Declared
    // after the pools, so it goes before them when the processor is destroyed. Message thread;
    // the audio thread reads only what the player publishes.
    core::CapturedBlock captured;
    DeviceSelection devices { parameters, captured, workspace };
    std::mutex blendMutex;                                 // the amp blend handed to the player
    // The selection sync's last-applied values beside the block's own.
    std::atomic<std::int32_t> boostSelector { -1 };        // 0 or 1: the unit's selector named "boost"; any thread (atomic)
    bool lastBoost = false;

    // What the render chain reads of the processor; filled before the first preparation.
    ChainInputs chainInputs { *product, raw, *this, captured, demo, nullptr, nullptr, {} };
    // The render chain: every stage with its buffers and published values (RenderChain.h).
    // Declared after the pools, so the stages go first when the processor is destroyed.
    RenderChain chain { chainInputs };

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
    void buildNonFiniteGuards();
    juce::ValueTree liveState();
    void replaceLiveState (const juce::ValueTree& tree);

    // The selection sync's cabinet steps: the shaping, a picked factory row, the choice staged and
    // published; off the message thread only the restaging a preparation asks for.
    void syncCabinet (bool onMessageThread);
    void syncCabShaping();
    void applyCabIrChoice();
    std::int32_t factoryCabIrIndex() const; // any thread
    juce::String userIrFolderName() const;

    juce::SpinLock publishedCabIrNameLock;
    juce::String publishedCabIrNameText;                  // under publishedCabIrNameLock
    int lastCabIrIndex = -1;                               // the "cab_ir" row the sync saw last
    juce::String lastCabIrKey;                             // the choice staged last
    std::atomic<bool> cabReloadRequest { true };          // any thread (atomic): stage the choice again
    std::atomic<const juce::MemoryBlock*> cabIrBytes { nullptr }; // any thread (atomic): the chosen embedded bytes

    // The chain's delay tempo, reverb type and tails as the processor asks for them.
    void refreshDelayTempo();
    void refreshReverbType();
    float delayTailSeconds() const;
    float reverbTailSeconds() const;
    float cabIrSeconds() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AmpProcessor)
    JUCE_DECLARE_NON_COPYABLE (AmpProcessor)
};
} // namespace kestruneamp
