#pragma once

#include "capture/Alignment.h"
#include "capture/DeviceLibrary.h"
#include "capture/RigPlayer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestruneamp
{
// The parameter id of a block's n-th selector (n from 0): "preamp", 0 gives "preamp_sel1".
juce::String selectorParamId (const char* prefix, int n);
} // namespace kestruneamp

namespace kestruneamp::core
{
// The processor's amp block: the devices of the product's slot, the device selected among them,
// the rig player that plays its first neural unit, and the alignment of that unit's captures
// against the dry path, measured in the background where the rig description declares none.
//
// Message thread throughout: the selection sync, the editors and the posted results of the
// capture pool's jobs (model loads and fits, one at a time). The audio thread never touches the
// block; it reads what the player publishes. Background results carry the load generation or
// fitGeneration and a weak reference to the processor's capture lifetime token, and are dropped
// when either no longer matches.
class CapturedBlock
{
public:
    using Pack = device::DeviceLibrary::Pack;
    using Matches = std::map<std::string, wendmark::rigplayer::CleanMatch>;

    // One selectable control of the loaded unit.
    struct Selector
    {
        juce::String name;
        juce::StringArray choices; // the control's values in rig order
        int index = 0;             // of the control's default value; 0 when it is not a choice
    };

    // One capture file to fit, with private copies of everything the measurement reads.
    struct FitAsk
    {
        std::shared_ptr<const Pack> device;
        wendmark::rigplayer::CaptureSet captures; // the unit's, cut down to the one file
        double unitInputDb = 0.0;
        wendmark::rigplayer::Alignment alignment;
    };

    CapturedBlock() = default;
    CapturedBlock (const CapturedBlock&) = delete;
    CapturedBlock& operator= (const CapturedBlock&) = delete;

    // Makes devices[index] current (the first device for an index outside the list, none for an
    // empty list), loads its first neural unit into the player and plans its fits.
    void select (int index);
    juce::Array<Selector> selectors() const;
    // The loaded unit has tone sections of its own.
    bool hasOwnTone() const;
    // Every section of the loaded unit back to its reference position.
    void applyToneSections();
    // The name of the position a measurement value selects in a section; empty for a stepped
    // section, one without positions, or a section the unit does not have.
    juce::String measurementPositionName (int section, float value) const;
    // The larger latency of the player's two live stages, host samples; any thread.
    int liveLatencySamples() const noexcept;

    // Serves the audio thread's load request, if any, with one job on the pool.
    void pump (juce::ThreadPool* pool);

    // Fits: which captures need one, one job at a time, and their results merged into the player.
    void planFits();
    void serveFit (juce::ThreadPool* pool);
    void takeFits (int generation, const Matches& result);
    void applyFits (const Matches& result);
    // Pool worker: how the request's capture lines up with the dry signal; an entry only when it
    // explains the capture's phase better than the declared alignment.
    static Matches fitOne (const FitAsk& ask);

    // Reads files of a device copy for the player and the fits.
    static wendmark::rigplayer::RigPlayer::ReadFile readerOf (std::shared_ptr<const Pack> device);

    //==============================================================================
    std::function<void()> loadedCallback; // after each finished capture load
    wendmark::rigplayer::RigPlayer player;
    float lastCleanShare = 0.0f;
    float lastSplitHz = 150.0f;
    bool fitsArmed = false;
    juce::Array<Pack> devices;
    std::shared_ptr<const Pack> current;
    std::vector<FitAsk> fitPlan;
    bool fitBusy = false;
    Matches fitResults;
    Matches declaredMatches;
    juce::String fitKey;
    std::map<juce::String, Matches> fitCache;
    int fitGeneration = 0;
    device::DeviceLibrary::Slot slot = device::DeviceLibrary::unspecified;
    std::array<float, 6> lastMeasurements {};
    std::array<int, 2> lastSelectors { -1, -1 };
    float lastGain = -1.0f;
    bool lastSmooth = true;
    int selectedIndex = -1;
    juce::String selectedId;
    // Also read by the amp EQ's refresh on the audio thread, which zeroes the amp EQ while the
    // device brings its own tone; any thread (atomic).
    std::atomic<bool> ownTone { false };
    bool universalEq = false;

    // The processor's capture lifetime token; a posted result that cannot lock it is dropped.
    std::weak_ptr<int> lifetime;
};
} // namespace kestruneamp::core
