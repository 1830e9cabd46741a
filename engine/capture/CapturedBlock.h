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
// A selection never leaves a gap: the block holds three rig players. The one sounding keeps
// playing while the unit selected last is loaded into another and its captures are built and
// warmed up on the live input; only then does the audio thread crossfade to it (equal power,
// the players' hand-over length) and the one left is unloaded on the message thread. A selection
// made while another still loads replaces it in the same player: the last one wins and nothing
// queues. The third player lets a selection arrive during a crossfade.
//
// Message thread throughout: the selection sync, the editors and the posted results of the
// capture pool's jobs (model loads and fits, one at a time). The audio thread plays the players
// (process) and moves the players' roles on; apart from that it reads only the own-tone flag and
// what the players publish. Background results carry the load generation or the fit generation
// and a weak reference to the processor's capture lifetime token, and are dropped when either no
// longer matches.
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
    // The largest latency of the live stages of the players in play (the one sounding, the one
    // fading out and the one coming in), host samples; any thread.
    int liveLatencySamples() const noexcept;
    // The player of the unit selected last: the one the selection, the editors and the fits work
    // on. It is the one sounding unless a successor is still coming in. Message thread.
    wendmark::rigplayer::RigPlayer& player() noexcept { return rigs[frontPlayer()]; }
    const wendmark::rigplayer::RigPlayer& player() const noexcept { return rigs[frontPlayer()]; }
    // A selection has not fully taken over yet: its player is still coming in, or the one it
    // replaced still fading out; any thread.
    bool switching() const noexcept;

    // ---- The players on the audio side -----------------------------------------------------
    // Any thread, with the audio stopped: prepares every player and the block's own buffers; a
    // selection still coming in takes over at once.
    void prepare (double sampleRate, int maxBlockSize, int channelCount);
    // Audio thread: plays the amp block in place. The sounding player alone, or, while a
    // successor comes in, the successor on a copy of the input, which it is heard from once it
    // has settled, through the crossfade. Players not in play only move their counts on. Never
    // allocates, locks or waits.
    void process (float* const* channelData, int numChannels, int numSamples) noexcept;
    // Audio thread, before every block: whether the captures' own input levels apply (every
    // player).
    void setLevelCompensation (bool on) noexcept;
    // The clean blend's share and crossover (as RigPlayer's setters take them), for the player
    // selected last and every player a later selection loads; any thread.
    void setCleanShare (float share) noexcept;
    void setCleanSplitHz (float hz) noexcept;
    // Message thread: frees what every player's audio side has left.
    void collectGarbage();

    // ---- Background work -----------------------------------------------------------------------
    // The processor's capture lifetime token; a posted result that cannot lock it is dropped.
    void setLifetime (std::weak_ptr<int> token) { lifetime = std::move (token); }
    // Called after each finished capture load.
    void setLoadedCallback (std::function<void()> callback) { loadedCallback = std::move (callback); }
    // Serves the load request the audio thread posted for the player selected last, if any, with
    // one job on the pool; unloads the players the audio thread has left.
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
    static constexpr int playerCount = 3;

    // The players' roles, one word the message thread and the audio thread move on by exchange:
    // bits 0-1 the player selected last (front), 2-3 the one sounding, 4-5 the one fading out
    // (3 none), bit 6 set while a selection loads the front player, the rest a count of changes.
    struct Roles
    {
        std::uint32_t word = 0;
        int front() const noexcept { return static_cast<int> (word & 3u); }
        int sounding() const noexcept { return static_cast<int> ((word >> 2) & 3u); }
        int fading() const noexcept { return (word >> 4 & 3u) == 3u ? -1 : static_cast<int> ((word >> 4) & 3u); }
        bool loading() const noexcept { return (word & 64u) != 0; }
        Roles with (int frontPlayer, int soundingPlayer, int fadingPlayer, bool isLoading) const noexcept;
        bool inPlay (int player) const noexcept { return player == front() || player == sounding() || player == fading(); }
    };

    // The audio thread's own: the player it takes the successor for, how long that has played the
    // live input, where the crossfade stands, and the copies of the input and the other players'
    // output.
    struct Crossfade
    {
        int listening = -1;
        std::int64_t listened = 0;
        std::int64_t position = 0;
        std::int64_t length = 720;
        std::array<std::vector<float>, 2> input, incoming, outgoing;
        int maxBlock = 0;
    };

    int frontPlayer() const noexcept { return roles().front(); }
    Roles roles() const noexcept { return { roleWord.load (std::memory_order_acquire) }; }
    // Message thread: the player a selection loads, marked loading, with the unit count and the
    // alignment carry of the player before it; done clears the mark.
    wendmark::rigplayer::RigPlayer& beginSelection();
    void endSelection();
    void processChunk (float* const* channelData, int numChannels, int offset, int n) noexcept;
    void endCrossfade() noexcept;

    std::function<void()> loadedCallback; // message thread, after each finished capture load
    std::array<wendmark::rigplayer::RigPlayer, playerCount> rigs;
    std::atomic<std::uint32_t> roleWord { 3u << 4 }; // any thread (atomic): player 0 selected and sounding, none fading
    Crossfade fade;                                  // audio thread (and prepare, with the audio stopped)
    std::atomic<float> cleanShare { -1.0f };         // any thread (atomic): last handed over; negative none
    std::atomic<float> cleanSplitHz { -1.0f };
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
