#pragma once

#include "CabinetChoice.h"
#include "ChainInputs.h"
#include "DemoLoopPlayer.h"
#include "DeviceSelection.h"
#include "LiveStateWatch.h"
#include "MidiRecord.h"
#include "NonFiniteGuard.h"
#include "ParameterReports.h"
#include "PreferenceCells.h"
#include "Product.h"
#include "ProductEngine.h"
#include "RawParameters.h"
#include "RenderChain.h"
#include "SavedState.h"
#include "SavedStateKeeper.h"
#include "SelectionSync.h"
#include "StateMigration.h"
#include "TimerPace.h"
#include "TunerDriver.h"
#include "UpdateChecker.h"
#include "UpdateStore.h"
#include "Workspace.h"
#include "analysis/HumAnalysis.h"
#include "cabir/CabRender.h"
#include "cabir/synth/RenderCabinet.h"
#include "capture/CapturedBlock.h"
#include "chain/EnvelopeFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestruneamp
{
// The one audio processor of every edition; what differs between editions is the Product record
// it is built with. It owns the parameter state "state", the workspace with its slots and undo
// history, the update check, the edition's engine, the amp block and the render chain with its
// stages. The host calls its audio-processor operations; editors hold a reference to it, call
// the services below and read what the render chain and the amp block publish. Constructed and
// destroyed on the message thread; every service is message thread unless it says otherwise.
class alignas (64) AmpProcessor : public juce::AudioProcessor,
                                  public juce::Timer,
                                  public juce::ValueTree::Listener
{
public:
    explicit AmpProcessor (const Product& product);
    ~AmpProcessor() override;

    //==============================================================================
    // The host's side (the framework's audio-processor operations).
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Keeps what the preparation sized; in a plug-in it holds the host notifications (below).
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer) override;
    // The host switched the processor off with a switch of its own (an LV2 host's enable port):
    // the block runs as with "bypass" on, fading to the latency-aligned input.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // The framework's LV2 wrapper would overwrite the bypass parameter from the host's enable
    // port every block (and report it every block): there "bypass" stays a parameter of its own
    // and the enable port reaches the processor through processBlockBypassed.
    juce::AudioProcessorParameter* getBypassParameter() const override
    {
        return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
    }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return product->createEditor != nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The tail the host hears after the input stops: a per-chain constant plus the delay's, the
    // reverb's and the cabinet response's tails, within 8 to 30 seconds.
    static double tailLengthSeconds (std::int32_t chainKind, float delayTail, float reverbTail, float cabIrSeconds);

    //==============================================================================
    // The edition.
    const Product& getProduct() const noexcept { return *product; }
    // The edition's engine (editions B to D); null when the Product has none.
    ProductEngine* productEngine() const noexcept { return engine.get(); }
    // The product, the wrapper it runs in and, in a plug-in, the host ("KestruneBass  VST3 in Reaper").
    juce::String hostDescription() const;

    //==============================================================================
    // Parameters.

    // The parameter state "state": attachments bind to it, its tree carries the state's own
    // properties.
    juce::AudioProcessorValueTreeState& parameters() noexcept { return parameterState; }
    const juce::AudioProcessorValueTreeState& parameters() const noexcept { return parameterState; }
    // The parameter of an id; null when the edition's layout has none.
    juce::RangedAudioParameter* parameter (const juce::String& id) const { return parameterState.getParameter (id); }
    // The processor's own "bypass", in every wrapper; getBypassParameter names it to the
    // framework's wrappers other than the LV2 one. Any thread (atomic value).
    juce::AudioParameterBool& bypass() const noexcept { return *bypassParameter; }
    // The raw value of every parameter the chain reads; any thread (atomic values).
    const RawParameters& rawParameters() const noexcept { return raw; }
    // The stereo mode last chosen from the bus layout, and whether a host ever handed a state
    // over (from then on the layout no longer chooses it; any thread).
    std::int32_t lastAutoStereoMode() const noexcept { return autoStereoMode; }
    bool stateWasLoaded() const noexcept { return stateLoaded.load(); }

    //==============================================================================
    // State slots, saved state and presets.

    Workspace& workspace() noexcept { return slots; }
    const Workspace& workspace() const noexcept { return slots; }

    // Save side: the cached blob (rebuilt at most every tenth timer tick after a change, at once
    // with force), the tree's embedded files and tags, the device selection written into the
    // live state, and the preset form of the live state.
    void refreshStateBlob (bool force) { savedState.refreshStateBlob (force); }
    void embedCabIrs (juce::ValueTree& tree) const { savedState.embedCabIrs (tree); }
    void tagProduct (juce::ValueTree& tree) const { savedState.tagProduct (tree); }
    void storeDeviceSelection() { devices.storeDeviceSelection(); }
    juce::ValueTree presetState() { return savedState.presetState(); }

    // Restore side; applyState and the tree steps are also the preset loads'.
    void applyState (juce::ValueTree tree) { savedState.applyState (std::move (tree)); }
    bool chainMatches (const juce::ValueTree& tree) const { return savedState.chainMatches (tree); }
    void restoreEmbeddedIrs (juce::ValueTree& tree) { savedState.restoreEmbeddedIrs (tree); }
    static void stripProductTags (juce::ValueTree& tree) { savedstate::stripProductTags (tree); }
    void migrateLegacyState (juce::ValueTree& tree) const { savedState.migrateLegacyState (tree); }
    static void offsetParamValue (juce::ValueTree& node, const juce::String& id, float delta, float low, float high)
    {
        migration::offsetParamValue (node, id, delta, low, high);
    }
    void applyCabDefaults (juce::ValueTree& tree) { savedState.applyCabDefaults (tree); }
    // After the live state was replaced: the device selection is re-applied over the next five
    // seconds, the restored cabinet choice is kept, and the edition's engine follows.
    void armDeviceRestore();

    // The state changed outside the parameter tree (the input choice): the next blob build
    // stores it. Any thread (atomic).
    void markStateDirty() noexcept { savedState.markDirty(); }
    bool isStateDirty() const noexcept { return savedState.isDirty(); }
    // Restores a host handed over that wait for the message thread; any thread (atomic).
    int pendingRestores() const noexcept { return savedState.pendingRestores(); }

    // A plug-in's wrapper keeps listeners on the processor that a host's thread takes away when
    // it releases or destroys the instance. Before that, the value reports and the restores that
    // wait for the message thread are held, and one running there has ended when this returns,
    // so nothing the processor runs on its message thread reaches a listener that is going. The
    // next preparation, or resumeHostNotifications (an LV2 host's activation), lets them run
    // again, the held ones first. Any thread; nothing in the standalone application, whose
    // message thread is the host's.
    void holdHostNotifications();
    void resumeHostNotifications();
    // The value report asked for runs now (an LV2 wrapper's listeners hear every value). Message
    // thread.
    void flushValueReports() { reports.flush(); }

    //==============================================================================
    // The device selection of the amp block.

    // Rescans the device library and keeps the selected device by its key.
    void rescanDevices();
    // Remembers the selected device and its tone positions by name in the state; false (nothing
    // written) when the device parameter does not name the applied device. With force every
    // position property is written afresh.
    bool rememberDeviceSelection (bool force) { return devices.rememberDeviceSelection (force); }
    // Remembers the position name of one measurement (0..5) in the state.
    void rememberMeasurementPosition (int section) { devices.rememberMeasurementPosition (section); }
    // In the restore window after a state load: the remembered device and positions back into
    // the parameters, by name, as one workspace change.
    void restoreDeviceSelection() { devices.restoreDeviceSelection(); }
    // After "preamp_device" was set from code (a channel or device switch): the selection sync
    // runs, and a device value other than the one applied last is remembered as the selection.
    void syncDeviceSelection();
    // The index of the default device, handed to the parameters' reset values.
    std::int32_t defaultDeviceIndex() const noexcept { return devices.defaultDeviceIndex(); }
    // What the device selection remembers, and the ticks left in its restore window; for tests
    // and diagnostics.
    const DeviceSelection::Memory& deviceSelectionMemory() const noexcept { return devices.remembered(); }

    //==============================================================================
    // The selection sync.

    // Brings the amp block, the gate and the cabinet in line with the parameters, a step at a
    // time, and starts the amp block's background jobs. Quiet when nothing changed.
    void syncSelections() { selection.syncSelections(); }
    // Hands the amp blend's wet amount and crossover to the rig player, under the blend mutex.
    // Any thread: only the message thread arms the captured block's fits with it.
    void updateAmpBlend() { selection.updateAmpBlend(); }
    // 0 or 1: the loaded unit's selector named "boost", which keeps the processor's boost off;
    // -1 for none. Any thread (atomic).
    std::int32_t boostSelector() const noexcept { return selection.boostSelector(); }
    // The envelope filter's settings as the current parameters define them; any thread.
    EnvelopeFilter::Settings envelopeFilterSettings (EnvelopeFilter::Settings base) const;

    //==============================================================================
    // The cabinet's impulse response.

    // The two microphone shares of a synthesised cabinet, and what a cabinet render gives.
    using CabParts = kestruneamp::CabParts;
    using CabRender = kestruneamp::CabRender;

    // Renders a cabinet description into a WAV image through the processor's render cache (made
    // on the first render); live renders at the preview resolution. A mix that is not finite gives
    // a null wav. Catches nothing. The synthesis worker only.
    CabRender renderCab (const cabir::State& description, bool live)
    {
        if (cabRenderCache == nullptr)
            cabRenderCache = std::make_unique<cabir::synth::PairRenderer>();
        return cabir::synth::renderCabinet (*cabRenderCache, description, live);
    }

    // Makes the edition's default drawn cabinet the cabinet of a "state" tree; false when it has none.
    bool selectDrawnCab (juce::ValueTree& tree) { return cabinet.selectDrawnCab (tree); }
    // Writes a user impulse-response file's choice into a "state" tree.
    void setCabIrProperties (juce::ValueTree& tree, const juce::File& file, const juce::File& folder, const juce::String& key)
    {
        CabinetChoice::setCabIrProperties (tree, file, folder, key);
    }
    // A "state" tree whose embedded response is missing gets the user's file back: the file its
    // "cab_ir_from" names inside the user folder first, else the first usable file there; other
    // trees are walked to their "state" children. Only the bass chain restores.
    void restoreCabIrSelection (juce::ValueTree& tree) { cabinet.restoreCabIrSelection (tree); }
    // The choice the live state makes.
    CabIrChoice currentCabIr() const { return cabinet.currentCabIr(); }
    // Publishes a response for the editors unless the selection already published this name.
    void publishCabIr (std::shared_ptr<const juce::MemoryBlock> bytes, const juce::String& name,
                       std::shared_ptr<const CabParts> parts)
    {
        cabinet.publishCabIr (std::move (bytes), name, std::move (parts));
    }
    // Makes a user's file the cabinet choice; false, with nothing changed, when it is refused.
    bool loadUserIrFile (const juce::File& file) { return cabinet.loadUserIrFile (file); }

    // The last published response: its bytes, a count advanced by every publication, the shares
    // of a synthesised cabinet, and its name ("user:" with the key, "factory:" with the row; any
    // thread).
    const std::shared_ptr<const juce::MemoryBlock>& publishedCabIr() const noexcept { return cabinet.publishedCabIr(); }
    std::int32_t publishedCabIrGeneration() const noexcept { return cabinet.publishedCabIrGeneration(); }
    const std::shared_ptr<const CabParts>& publishedCabParts() const noexcept { return cabinet.publishedCabParts(); }
    juce::String publishedCabIrName() const { return cabinet.publishedCabIrName(); }
    // The cabinet synthesis's live preview published a response of its own: the selection's next
    // publication is not skipped as a repeat.
    void cabPreviewPublished() noexcept { cabinet.previewPublished(); }
    // Whether the next selection sync keeps the restored cabinet choice (after construction and
    // after every state load); for tests.
    bool restoredCabinetHeld() const noexcept { return cabinet.restoredChoiceHeld(); }

    // The user impulse responses the states refer to, by content key; any thread (its own lock).
    EmbeddedIrs& embeddedIrs() noexcept { return cabinet.embeddedIrs(); }
    const EmbeddedIrs& embeddedIrs() const noexcept { return cabinet.embeddedIrs(); }

    //==============================================================================
    // Cabinet synthesis: a description rendered on the synthesis worker, one job at a time in
    // request order, and brought back to the message thread.

    // An editor's cabinet choice. A live preview plays as soon as it is rendered, when it is
    // newer than the result applied last, and leaves the state alone; a final render becomes the
    // saved choice when no newer request of either kind was made meanwhile and the live state it
    // was asked for has not been replaced since (a restore, undo, redo, register switch or preset
    // load brings a cabinet of its own). A request superseded before its job starts is never
    // rendered. A final render requested inside a workspace change of the system's own (a channel
    // the web export poses) completes that change: it is adopted as one too, recorded in no undo
    // step, leaving the steps to redo as the change left them. So is a final render that completes
    // a choice already made in the live state (completesChoice: the channel or cabinet slot a
    // console edition moved to), whose undo step is the choice's: an undo never stops at the
    // choice with the cabinet it had before, however late the render arrives.
    void requestCabSynth (const cabir::State& description, bool live, bool completesChoice = false);
    // A drawn cabinet known by its text (its name): rendered at most once per process through
    // the drawn cache, and adopted when the live state still names that text and has no impulse
    // response of its own. Outside the order of requestCabSynth.
    void requestDrawnOnce (const cabir::State& description, const juce::String& name);
    // The process-wide cache of drawn renders by text, shared by every processor; any thread
    // (its own lock). With a value it is stored under the name; returns the entry for the name
    // after that, null pointers when there is none.
    static CabRender drawnCabCache (const juce::String& name, std::optional<CabRender> value = std::nullopt);
    // Makes a synthesised cabinet the choice of a "state" tree and embeds its WAV; the next
    // selection sync stages it and publishes its shares with it.
    void adoptDrawnCab (juce::ValueTree& tree, const cabir::State& description, const juce::MemoryBlock& wav,
                        std::shared_ptr<const CabParts> parts)
    {
        cabinet.adoptDrawnCab (tree, description, wav, std::move (parts));
    }
    // What a synthesis job posts to the message thread with its result; tests call it to play
    // deliveries in an order the worker never posts them in.
    void deliverCabSynth (std::int32_t generation, const cabir::State& description, const CabRender& result, bool live,
                          bool silently = false);
    // The generation of the last synthesis result applied; message thread.
    std::int32_t lastAppliedCabGeneration() const noexcept { return lastAppliedGeneration; }
    // The generation of the last synthesis request, raised by every request; any thread (atomic).
    std::int32_t requestedCabGeneration() const noexcept { return cabSynthGeneration.load(); }

    // For tests: the render that jobs queued from now on run in place of renderCab (null:
    // renderCab again), and an empty drawn cache. Process-wide; message thread.
    using CabRenderFunction = std::function<CabRender (const cabir::State&, bool live)>;
    static void replaceCabRender (CabRenderFunction render);
    static void forgetDrawnCabs();

    //==============================================================================
    // The amp block and the render chain.

    // The amp block: its devices, the selected device and the rig player that plays it.
    core::CapturedBlock& capturedBlock() noexcept { return captured; }
    const core::CapturedBlock& capturedBlock() const noexcept { return captured; }
    // The chain's stages with their published values (meters, taps, scopes, views, load).
    RenderChain& renderChain() noexcept { return chain; }
    const RenderChain& renderChain() const noexcept { return chain; }
    // The input choice: 0 left, 1 right, 2 both mixed. Any thread (atomic).
    int inputMode() const noexcept { return chain.inputMode(); }
    void setInputMode (int mode) noexcept { chain.setInputMode (mode); }
    // Grows the amp's bypass wire to the live latency, reports its first shortfall and tells the
    // host the processor's latency when it changed.
    void checkBypassWires();

    //==============================================================================
    // MIDI as the console editions' poll takes it over: the last program change and the last
    // value of each controller, -1 where nothing new arrived. Taking leaves -1 in the entry's
    // place. Any thread (atomic).
    int takeMidiProgram() noexcept { return midi.takeProgram(); }
    int takeMidiController (int controller) noexcept { return midi.takeController (controller); }
    // The program and the controllers the console editions' poll takes, as whole callbacks
    // recorded them (MidiRecord::takePolled).
    MidiRecord::Polled takePolledMidi() noexcept { return midi.takePolled(); }
    int midiProgram() const noexcept { return midi.program(); }
    int midiController (int controller) const noexcept { return midi.controller (controller); }

    //==============================================================================
    // The demo loop: loads row index of the product's loop table into the loop player; the
    // player gives its play flag, position and loaded row.
    void loadDemoLoop (std::int32_t index);
    DemoLoopPlayer& demoLoop() noexcept { return demo; }
    const DemoLoopPlayer& demoLoop() const noexcept { return demo; }

    //==============================================================================
    // The update check (started only by the editors) and the product's shared update store.
    wendmark::appkit::UpdateChecker& updateChecker() noexcept { return checker; }
    const wendmark::appkit::UpdateChecker& updateChecker() const noexcept { return checker; }
    const std::shared_ptr<prefs::UpdateStore>& updateStore() const noexcept { return updates; }

    // The machine preference cells taken at construction.
    const prefs::ProcessorCells& preferenceCells() const noexcept { return cells; }

    //==============================================================================
    // The tuner and the hum record.

    // One tick of the tuner driver over the render chain's tuner ring (the timer's, after the
    // selection sync): the tuner cells, the rate, the editor and `tuner_on` go into its context.
    void runTunerAnalysis();
    // The tuner's records as the last tick left them: the pitch track, the strobe readout, the
    // display state and the polyphonic analyser with its result.
    const TunerDriver& tuner() const noexcept { return tunerDriver; }
    // The hum settings taken by the last preparation and the hum learner's hand-over record.
    HumAnalysis& humAnalysis() noexcept { return hum; }
    const HumAnalysis& humAnalysis() const noexcept { return hum; }

    //==============================================================================
    // Background work, for tests: the capture jobs not yet started, and the pool the cabinet
    // synthesis runs its jobs on.
    int pendingCaptureJobs() const { return capturePool.getNumJobs(); }
    juce::ThreadPool& cabSynthPool() noexcept { return cabPool; }

private:
    // Held from the start of the destructor until the last member is gone, when a host destroys
    // the processor off the message thread (Linux plug-in hosts do): no timer or asynchronous
    // call of the processor may run on the message thread while it is torn down.
    std::unique_ptr<juce::MessageManagerLock> teardownLock;

    // Declared early: the edition is set before anything else, and the guards go last.
    const Product* const product;
    std::vector<NonFiniteGuard> nonFiniteGuards; // audio thread after construction
    std::int32_t layoutStereoMode = 0;           // the stereo mode the layout started with

    // Parameters.
    juce::AudioProcessorValueTreeState parameterState;
    juce::AudioParameterBool* bypassParameter = nullptr; // owned by the processor's parameter list
    std::atomic<bool> hostSwitchedOff { false };         // audio thread: the block came through processBlockBypassed
    RawParameters raw;                                   // looked up at construction

    // The pace of the processor's timer: 30 Hz while it has work, resting otherwise. Declared
    // before the watches that wake it.
    TimerPace pace { *this, [this] { timerCallback(); } };

    // State slots and undo history; the watch tells the workspace of every parameter change, and
    // wakes the resting timer.
    Workspace slots;
    LiveStateWatch liveWatch { *this, [this] { liveStateChanged(); } };

    // Update check; the checker is started only by the editors.
    std::shared_ptr<prefs::UpdateStore> updates;
    wendmark::appkit::UpdateChecker checker;

    // Background work: the captured block's model loads and fits, and cabinet synthesis. The
    // capture jobs' posted results hold captureAlive weakly and do nothing once it is gone.
    juce::ThreadPool capturePool { 1 };
    std::shared_ptr<int> captureAlive = std::make_shared<int> (0);
    // Synthesis worker: renderCab's cache; declared before the pool, so it outlives a running job.
    std::unique_ptr<cabir::synth::PairRenderer> cabRenderCache;
    juce::ThreadPool cabPool { 1 };
    std::atomic<int> cabSynthGeneration { 0 };
    // Raised whenever the live state tree is replaced: a final render asked for before then
    // belongs to a state that is gone. Any thread (atomic): the tree may be replaced on any.
    std::atomic<std::uint32_t> liveStateEpoch { 0 };
    std::shared_ptr<int> cabSynthAlive = std::make_shared<int> (0);
    std::int32_t lastAppliedGeneration = 0; // message thread: the synthesis result applied last

    // MIDI as the console editions' poll takes it over: written by the audio thread.
    MidiRecord midi;

    // The cabinet choice with the embedded responses and the published response.
    CabinetChoice cabinet { *this };

    // The saved state: the cached blob, the restores waiting for the message thread, and the
    // change mark the parameter tree's listener sets.
    SavedStateKeeper savedState { *this, cabinet };

    // Stereo.
    std::int32_t autoStereoMode = 0;         // message thread
    std::atomic<bool> stateLoaded { false }; // any thread (atomic): set by every set-state call

    // Machine preference cells, taken at construction.
    prefs::ProcessorCells cells;

    // The demo loop played into the input in place of the instrument.
    DemoLoopPlayer demo;

    // The tuner: the driver with its records and the hum record (message thread), the rate the
    // driver reads (written by every preparation, any thread, atomic), and the four tuner cells,
    // taken on the first tick (message thread).
    TunerDriver tunerDriver;
    HumAnalysis hum;
    std::atomic<double> tunerRate { 0.0 };
    struct TunerCells
    {
        int* display = nullptr;
        int* tuning = nullptr;
        int* referenceHz = nullptr;
        int* floorDb = nullptr;
    } tunerCells;
    // The hum settings into the hum record; on the message thread, where a preparation on a
    // host's thread posts it.
    void prepareHumAnalysis();

    // The edition's engine; null when the Product has none.
    std::unique_ptr<ProductEngine> engine;

    // The amp block: its devices, the selected device and the rig player that plays it. Declared
    // after the pools, so it goes before them when the processor is destroyed. Message thread;
    // the audio thread reads only what the player publishes.
    core::CapturedBlock captured;
    DeviceSelection devices { parameterState, captured, slots };
    // The selection sync, with its last-applied values beside the block's own.
    SelectionSync selection { *this, capturePool, cabinet };

    // What the render chain reads of the processor; filled before the first preparation.
    ChainInputs chainInputs { *product, raw, *this, captured, demo, nullptr, nullptr, nullptr, {} };
    // The render chain: every stage with its buffers and published values (RenderChain.h).
    // Declared after the pools, so the stages go first when the processor is destroyed.
    RenderChain chain { chainInputs };

    // Every parameter's value told to an LV2 host after the preparation and every replacement
    // of the live state; declared late, so its pending report goes first when the processor is
    // destroyed.
    ParameterReports reports { *this };

    // Audio thread: the host's block through the chain, cut into sub-blocks of at most the
    // prepared size; one sub-block through the chain.
    void renderHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiBuffer);
    void renderBlock (juce::AudioBuffer<float>& buffer);

    void timerCallback() override;
    // Whether the timer has work beyond its resting checks (TimerPace.h), given the workspace's
    // count of live-state changes at the start of the tick.
    bool timerHasWork (std::uint64_t liveChanges);
    std::uint64_t liveChangesSeen = 0; // message thread: the count the previous tick saw

    // The live state may have changed, on any thread: the workspace counts it and a resting
    // timer wakes. Nothing locks or allocates.
    void liveStateChanged() noexcept
    {
        slots.liveStateTouched();
        pace.wake();
    }
    // Every change of the parameter tree marks the state dirty and counts as a live-state change.
    void treeChanged() noexcept
    {
        markStateDirty();
        liveStateChanged();
    }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { treeChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { treeChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { treeChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { treeChanged(); }
    void valueTreeRedirected (juce::ValueTree&) override
    {
        liveStateEpoch.fetch_add (1);
        treeChanged();
        reports.reportAll();
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout buildLayout (AmpProcessor& self, const Product& product,
                                                                            std::int32_t& stereoMode);
    static wendmark::appkit::UpdateChecker::Config updateConfig (const Product& product,
                                                                 const std::shared_ptr<prefs::UpdateStore>& store);
    // Cabinet synthesis: a job's render (on the worker) and a drawn job's delivery (message thread).
    CabRender renderJob (const std::shared_ptr<const CabRenderFunction>& seam, const cabir::State& description, bool live);
    void deliverDrawnCab (const cabir::State& description, const juce::String& name, const CabRender& result);

    void buildNonFiniteGuards();
    juce::ValueTree liveState();
    void replaceLiveState (const juce::ValueTree& tree);

    JUCE_DECLARE_WEAK_REFERENCEABLE (AmpProcessor)
    JUCE_DECLARE_NON_COPYABLE (AmpProcessor)
};
} // namespace kestruneamp
