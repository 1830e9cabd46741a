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
// block but for its own-tone flag; it reads what the player publishes. Background results carry
// the load generation or the fit generation and a weak reference to the processor's capture
// lifetime token, and are dropped when either no longer matches.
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

    // The fits of the selected device's captures; message thread.
    struct Fits
    {
        bool armed = false;                    // set by the first amp blend; nothing is planned before
        std::vector<FitAsk> plan;              // requests still to run, in order
        bool busy = false;                     // a fit job is out
        Matches results;                       // gathered for the current unit
        Matches declared;                      // the clean matches the unit's description declares
        juce::String key;                      // the current device's key in cache
        std::map<juce::String, Matches> cache; // finished results by device key, for the block's life
        int generation = 0;                    // incremented by every select; a result of an earlier one is dropped
    };

    // What the processor's selection sync last applied to the block and its player, and the amp
    // blend it last handed over: the sync's own memory, kept here; message thread. -1 makes the
    // next pass apply a value again; every select sets gain, selectors and measurements to -1.
    struct LastApplied
    {
        std::array<float, 6> measurements {};
        std::array<int, 2> selectors { -1, -1 };
        float gain = -1.0f;
        bool smooth = true;       // the smooth switch; select gives the player the same crossfade
        bool universalEq = false; // while on, select puts the unit's sections at their references
        float cleanShare = 0.0f;
        float splitHz = 150.0f;
    };

    CapturedBlock() = default;
    CapturedBlock (const CapturedBlock&) = delete;
    CapturedBlock& operator= (const CapturedBlock&) = delete;

    // ---- Devices and the selection -------------------------------------------------------------
    // The devices of the product's slot, in library order; a device's index is its device number.
    const juce::Array<Pack>& devices() const noexcept { return list; }
    // A new device list from the device scan, before the next select.
    void setDevices (juce::Array<Pack> devices);
    // The gear slot whose devices the block lists.
    device::DeviceLibrary::Slot slot() const noexcept { return gearSlot; }
    // Makes devices[index] current (the first device for an index outside the list, none for an
    // empty list), loads its first neural unit into the player and plans its fits.
    void select (int index);
    // The index last passed to select, kept as given; -1 before the first.
    int selectedIndex() const noexcept { return chosenIndex; }
    // The selected device's name, or its alias when it has no name; empty when none.
    const juce::String& selectedId() const noexcept { return chosenId; }
    // The private copy of the selected device; null when none.
    const std::shared_ptr<const Pack>& current() const noexcept { return chosen; }

    // ---- The loaded unit -----------------------------------------------------------------------
    juce::Array<Selector> selectors() const;
    // The loaded unit has tone sections of its own.
    bool hasOwnTone() const;
    // What hasOwnTone said at the last select; any thread (atomic). The amp EQ's refresh on the
    // audio thread zeroes the amp EQ while the device brings its own tone.
    bool ownTone (std::memory_order order = std::memory_order_seq_cst) const noexcept { return ownToneFlag.load (order); }
    // Every section of the loaded unit back to its reference position.
    void applyToneSections();
    // The name of the position a measurement value selects in a section; empty for a stepped
    // section, one without positions, or a section the unit does not have.
    juce::String measurementPositionName (int section, float value) const;
    // The larger latency of the player's two live stages, host samples; any thread.
    int liveLatencySamples() const noexcept;
    wendmark::rigplayer::RigPlayer& player() noexcept { return rig; }
    const wendmark::rigplayer::RigPlayer& player() const noexcept { return rig; }

    // ---- Background work -----------------------------------------------------------------------
    // The processor's capture lifetime token; a posted result that cannot lock it is dropped.
    void setLifetime (std::weak_ptr<int> token) { lifetime = std::move (token); }
    // Called after each finished capture load.
    void setLoadedCallback (std::function<void()> callback) { loadedCallback = std::move (callback); }
    // Serves the audio thread's load request, if any, with one job on the pool.
    void pump (juce::ThreadPool* pool);

    // Fits: which captures need one, one job at a time, and their results merged into the player.
    // The first amp blend arms them and plans the fits of the unit loaded then.
    void armFits();
    void planFits();
    void serveFit (juce::ThreadPool* pool);
    void takeFits (int generation, const Matches& result);
    void applyFits (const Matches& result);
    const Fits& fits() const noexcept { return fitState; }
    // Pool worker: how the request's capture lines up with the dry signal; an entry only when it
    // explains the capture's phase better than the declared alignment.
    static Matches fitOne (const FitAsk& ask);

    // Reads files of a device copy for the player and the fits.
    static wendmark::rigplayer::RigPlayer::ReadFile readerOf (std::shared_ptr<const Pack> device);

    // ---- The selection sync's memory -----------------------------------------------------------
    LastApplied& lastApplied() noexcept { return applied; }
    const LastApplied& lastApplied() const noexcept { return applied; }

private:
    std::function<void()> loadedCallback; // message thread, after each finished capture load
    wendmark::rigplayer::RigPlayer rig;
    juce::Array<Pack> list;
    device::DeviceLibrary::Slot gearSlot = device::DeviceLibrary::unspecified;
    std::shared_ptr<const Pack> chosen;
    int chosenIndex = -1;
    juce::String chosenId;
    // Written by select on the message thread, read by the amp EQ's refresh on the audio thread;
    // any thread (atomic).
    std::atomic<bool> ownToneFlag { false };
    Fits fitState;
    LastApplied applied;
    std::weak_ptr<int> lifetime; // the processor's capture lifetime token
};
} // namespace kestruneamp::core
