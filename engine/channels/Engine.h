#pragma once

#include "Channels.h"
#include "MidiControl.h"

#include "processor/ProductEngine.h"

#include <atomic>
#include <functional>

namespace kestruneamp::channels
{
// The engine of a console edition (B, C, D): keeps the line-up in charge of the processor. It
// holds the channel choice parameter and the line-up node's "active" channel in step and switches
// the processor to the channel when either moves, creates the channel state of a first run,
// imposes the line-up's fixed settings, and reports a fixed amp blend for the channels that force
// one. Made by the edition's engine factory inside the processor's constructor and owned by the
// processor; message thread, except blendOverride.
class Engine final : public ProductEngine
{
public:
    Engine (AmpProcessor& processor, const Lineup& lineup);

    // First step of the processor's 30 Hz timer: follows a move of the channel parameter or of
    // "active", or rebuilds a line-up node the state lost; calls onChange when it acted.
    void tick() override;
    // The live state was replaced with its channel parameter: the next tick takes the parameter as
    // it is now, not as a move, and the channel model forgets the drawn cabinet it asked for.
    void resync() override;
    // The amp blend the current channel forces ("blend" of a channel that fixes it); none for the
    // others. Any thread: it loads what the message thread published when the channel last could
    // have moved.
    std::optional<float> blendOverride() const override;

    // Switches to a channel (clamped) and brings the channel parameter along.
    void selectChannel (int channel);

    // The MIDI poll (MidiControl.cpp): takes the processor's program change and controllers 20 to
    // 26 (the edition switch, the cabinet's high- and low-pass, the drive and the current channel's
    // bass, middle and treble) together, each by exchanging it with -1, as whole audio callbacks
    // recorded them; then acts on what was there, the program first; the controllers' writes are
    // one workspace change. True when a controller was taken.
    bool pollMidi (const MidiActions& actions);

    // The MIDI poll's claim for a console that polls from its own timer from now on: while any is
    // held, tick leaves the records to the consoles; once none is, tick polls, with a program
    // change selecting a channel of the line-up (others are ignored) and no edition switch.
    [[nodiscard]] MidiPollClaim claimMidiPoll() { return MidiPollClaim (midiPollClaims); }

    // Imposes the line-up's settings; a first run also sets the channel's first values.
    void apply (bool firstRun);

    Channels channels;              // the channel model the console reads
    std::function<void()> onChange; // set by the console while it is open

private:
    AmpProcessor* const processor;
    juce::RangedAudioParameter* const channelParam; // the line-up's channel choice; null when the layout lacks it
    int lastChannel = 0;                            // the channel last seen on channelParam
    const juce::Identifier nodeType;                // the line-up node's type, pooled once for the tick

    // The blend the current channel forces, NaN for none. Written on the message thread, read by
    // the processor's amp-blend update on any thread (atomic).
    std::atomic<float> forcedBlend;

    MidiActions ownMidiActions; // the poll's actions while no console is open
    int midiPollClaims = 0;     // the claims held

    int parameterChannel() const;
    void setChannelParameter (int channel);
    void publishBlend (int channel);
};
} // namespace kestruneamp::channels
