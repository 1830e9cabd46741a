#include "Engine.h"
#include "LineupNode.h"
#include "ParameterWrite.h"

#include "capture/CapturedBlock.h"
#include "chain/FloatTolerance.h"
#include "processor/AmpProcessor.h"
#include "processor/SavedState.h"
#include "tables/Choices.h"
#include "tables/ConsoleKeys.h"

#include <cmath>
#include <limits>

namespace kestruneamp::channels
{
namespace
{
constexpr float noBlend = std::numeric_limits<float>::quiet_NaN();

// One silent change of the live state: the Workspace records no undo step for it.
class WorkspaceChange
{
public:
    explicit WorkspaceChange (Workspace& workspace) : slots (workspace) { slots.beginChange(); }
    ~WorkspaceChange() { slots.endChange(); }

private:
    Workspace& slots;
};

void addUnique (juce::StringArray& list, const juce::String& id)
{
    if (id.isNotEmpty())
        list.addIfNotAlreadyThere (id);
}

// The ids every channel (every pair) keeps for itself: gain and boost, the tone knobs of every
// channel, the devices' frequency selectors and switches, the selectors, the cabinet filters, the
// reverb and delay, then the line-up's own.
void fillWatchedParameters (Channels& channels, const Lineup& lineup)
{
    auto& watched = channels.watchedParameters;
    const int count = static_cast<int> (lineup.channels.size());
    watched.add ("preamp_gain");
    watched.add ("preamp_boost");

    for (int knob = 0; knob < 6; ++knob)
        for (int c = 0; c < count; ++c)
            addUnique (channels.toneParameters, channels.toneParameter (c, knob));
    for (const auto& id : channels.toneParameters)
        addUnique (watched, id);

    for (int c = 0; c < count; ++c)
    {
        addUnique (watched, channels.fixedControlParameter (c));
        for (int i = 0; i < 6; ++i)
            addUnique (watched, channels.switchParameter (c, i));
    }

    for (const auto& id : { selectorParamId ("preamp", 0), selectorParamId ("preamp", 1), juce::String ("cab_hpf_on"),
                            juce::String ("cab_lpf_on"), juce::String ("reverb_mix"), juce::String ("reverb_type"),
                            juce::String ("delay_mix"), juce::String ("delay_div") })
        addUnique (watched, id);
    for (const auto& id : lineup.channelParameters)
        addUnique (watched, id);
}
} // namespace

Engine::Engine (AmpProcessor& owner, const Lineup& lineup)
    : channels (owner, lineup),
      processor (&owner),
      channelParam (owner.parameter (lineup.channelParameter)),
      nodeType (lineup.stateTag),
      forcedBlend (noBlend)
{
    ownMidiActions.selectChannel = [this] (int program) {
        if (program < static_cast<int> (channels.lineup->channels.size()))
            selectChannel (program);
    };

    fillWatchedParameters (channels, lineup);
    channels.reloadIrList();

    // A fresh processor never has the line-up node: its first run starts here, as a change of the
    // system's own, so that the cabinet it asks for arrives as one too and leaves nothing to undo.
    {
        const WorkspaceChange change (owner.workspace());
        if (! findLineupNode (owner, lineup.stateTag).isValid())
            apply (channels.createState());
        channels.syncProcessor();
    }

    setChannelParameter (currentChannel (owner, lineup));
    lastChannel = parameterChannel();
    publishBlend (currentChannel (owner, lineup));
}

void Engine::tick()
{
    if (midiPollClaims == 0)
        pollMidi (ownMidiActions);

    const auto& lineup = *channels.lineup;
    const auto node = processor->parameters().state.getChildWithName (nodeType);

    if (node.isValid())
    {
        const int parameter = parameterChannel();
        const int active = clampChannel (lineup, savedstate::wholeNumber (node.getProperty (keys::active, 0)));
        if (parameter == active)
        {
            lastChannel = parameter;
            publishBlend (active);
            return;
        }

        if (parameter == lastChannel)
        {
            // "active" moved while the parameter stayed (a restored state whose two disagree, or
            // a write by other code): the parameter follows, silently.
            const WorkspaceChange change (processor->workspace());
            setChannelParameter (active);
        }
        else
        {
            // The parameter moved (host automation, a control bound to it).
            selectChannel (parameter);
        }
    }
    else
    {
        // The state lost its line-up node: its first run again, as one silent change.
        const WorkspaceChange change (processor->workspace());
        if (! findLineupNode (*processor, lineup.stateTag).isValid())
            apply (channels.createState());
        channels.syncProcessor();
        setChannelParameter (currentChannel (*processor, lineup));
    }

    lastChannel = parameterChannel();
    publishBlend (currentChannel (*processor, lineup));
    if (onChange)
        onChange();
}

void Engine::resync()
{
    // A drawn cabinet asked for before the state was replaced is dropped by the processor: it no
    // longer stands for the cabinet in use, and the next cabinet sync asks afresh.
    channels.requestedText.clear();
    lastChannel = parameterChannel();
    publishBlend (currentChannel (*processor, *channels.lineup));
}

std::optional<float> Engine::blendOverride() const
{
    const float blend = forcedBlend.load (std::memory_order_acquire);
    if (std::isnan (blend))
        return std::nullopt;
    return blend;
}

void Engine::selectChannel (int channel)
{
    channels.switchTo (channel);

    const int current = currentChannel (*processor, *channels.lineup);
    setChannelParameter (current);
    lastChannel = parameterChannel();
    publishBlend (current);
}

void Engine::apply (bool firstRun)
{
    const auto& lineup = *channels.lineup;
    const int current = currentChannel (*processor, lineup);
    auto set = [this] (const juce::String& id, float value) { writeParameter (*processor, id, value); };
    auto channelValue = [this, current] (const juce::String& id) { return channels.channelValue (current, id); };

    if (firstRun)
        set ("tuner_on", 1.0f);
    set ("preamp_on", 1.0f);
    set ("delay_on", 1.0f);
    set ("delay_sync", 1.0f);
    set ("delay_host_tempo", 1.0f);
    set ("reverb_on", 1.0f);

    if (firstRun)
    {
        set ("reverb_type", channelValue ("reverb_type"));
        // The channel's own record, not its pair's, says whether it sets the reverb mix.
        if (! lineup.channels.empty() && lineup.channels[static_cast<size_t> (current)].reverbMix)
            set ("reverb_mix", channelValue ("reverb_mix"));
        set ("cab_on", 1.0f);
        set ("preamp_boost", 0.0f);
        set ("delay_mix", channelValue ("delay_mix"));
        set (selectorParamId ("preamp", 0), channelValue (selectorParamId ("preamp", 0)));
        set (selectorParamId ("preamp", 1), channelValue (selectorParamId ("preamp", 1)));
    }

    if (processor->getProduct().chainKind != 1)
    {
        set ("preamp_eq_mode", static_cast<float> (choices::eqModes.indexOf ("Device Tone")));
        set ("preamp_eq_lo_db", 0.0f);
        set ("preamp_eq_b1_db", 0.0f);
        set ("preamp_eq_hi_db", 0.0f);
    }

    set ("cab_hpf_hz", 80.0f);
    set ("cab_lpf_hz", 7000.0f);
    for (const auto& fixed : lineup.fixedValues)
        set (fixed.parameter, fixed.value);
}

int Engine::parameterChannel() const
{
    const auto& lineup = *channels.lineup;
    if (channelParam == nullptr)
        return currentChannel (*processor, lineup);
    return clampChannel (lineup, juce::roundToInt (channelParam->convertFrom0to1 (channelParam->getValue())));
}

void Engine::setChannelParameter (int channel)
{
    if (channelParam == nullptr || parameterChannel() == channel)
        return;

    const float target = channelParam->convertTo0to1 (static_cast<float> (channel));
    if (valuesDiffer (target, channelParam->getValue()))
        channelParam->setValueNotifyingHost (target);
}

void Engine::publishBlend (int channel)
{
    const auto& lineup = *channels.lineup;
    float blend = noBlend;
    if (! lineup.channels.empty())
    {
        const auto& record = lineup.channels[static_cast<size_t> (clampChannel (lineup, channel))];
        if (record.blendOnSelect && record.blend)
            blend = *record.blend;
    }
    forcedBlend.store (blend, std::memory_order_release);
}
} // namespace kestruneamp::channels
