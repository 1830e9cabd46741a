// The channel switch: the channel left is saved into its memory record under the line-up node,
// the channel entered is restored from its own (or from the line-up for a first visit); and the
// channel state of a first run.
#include "Channels.h"
#include "IrFiles.h"
#include "LineupNode.h"
#include "ParameterWrite.h"

#include "processor/AmpProcessor.h"
#include "processor/ParameterDefaults.h"
#include "processor/SavedState.h"
#include "tables/ConsoleKeys.h"

namespace kestruneamp::channels
{
namespace
{
// The index of the first device of the processor's table with the channel's device id; -1 when
// the table lacks it.
int deviceIndexOf (const AmpProcessor& processor, const Lineup::Channel& channel)
{
    const auto& devices = processor.capturedBlock().devices();
    for (int i = 0; i < devices.size(); ++i)
        if (devices.getReference (i).id == channel.device)
            return i;
    return -1;
}

// The memory record of a slot; an invalid tree when the slot was never left.
juce::ValueTree recordOf (const juce::ValueTree& node, int slot)
{
    for (const auto& child : node)
        if (child.hasType (keys::channel) && child.hasProperty (keys::index)
            && savedstate::wholeNumber (child.getProperty (keys::index)) == slot)
            return child;
    return {};
}
} // namespace

void Channels::switchTo (int channel)
{
    const int target = clampChannel (*lineup, channel);
    const int current = currentChannel (*processor, *lineup);
    if (target == current || lineup->channels.empty())
        return;

    // A channel whose device the factory data lacks cannot be played: nothing moves.
    const int device = deviceIndexOf (*processor, lineup->channels[static_cast<size_t> (target)]);
    if (device < 0)
        return;

    auto node = lineupNode();
    const int from = settingsChannel (*lineup, current);
    const int to = settingsChannel (*lineup, target);
    const auto carried = toneValues();

    // Save the channel left.
    auto record = recordOf (node, from);
    if (! record.isValid())
    {
        record = juce::ValueTree (keys::channel);
        record.setProperty (keys::index, from, nullptr);
        node.appendChild (record, nullptr);
    }
    for (const auto& id : watchedParameters)
        record.setProperty (id, static_cast<double> (parameterValue (*processor, id)), nullptr);
    if (lineup->pairedChannels)
    {
        for (size_t knob = 0; knob < knobKeys.size(); ++knob)
        {
            if (carried[knob])
                record.setProperty (knobKeys[knob], static_cast<double> (*carried[knob]), nullptr);
            else
                record.removeProperty (knobKeys[knob], nullptr);
        }
        record.setProperty (keys::played, current, nullptr);
    }
    for (size_t k = 0; k < switchKeys.size(); ++k)
        record.setProperty (switchKeys[k], switchOn (*processor, lineup->stateTag, static_cast<int> (k)), nullptr);
    record.setProperty (keys::cabinet, userIrName(), nullptr);
    if (lineup->cabinetSlotsOnly)
        record.setProperty (keys::cabinetSlot, currentCabinet(), nullptr);

    node.setProperty (keys::active, target, nullptr);
    writeParameter (*processor, "preamp_device", static_cast<float> (device));

    if (to == from)
    {
        // The other channel of the same pair: the pair's settings stay, its knob positions are
        // now the new channel's knobs, and the device's selectors and the fixed blend follow.
        applyToneValues (target, carried);
        applySelectors (target);
        processor->syncDeviceSelection();
        return;
    }

    // Restore the channel entered.
    const auto entered = recordOf (node, to);
    for (const auto& id : watchedParameters)
    {
        const auto* stored = entered.isValid() ? entered.getPropertyPointer (id) : nullptr;
        writeParameter (*processor, id, stored != nullptr ? static_cast<float> (static_cast<double> (*stored)) : channelValue (target, id));
    }
    // Entering a pair on the other channel than the one last played there: the knob positions
    // remembered are that channel's, carried over onto this one.
    if (entered.hasProperty (keys::played) && savedstate::wholeNumber (entered.getProperty (keys::played)) != target)
    {
        ToneValues remembered;
        for (size_t knob = 0; knob < knobKeys.size(); ++knob)
            if (const auto* stored = entered.getPropertyPointer (knobKeys[knob]))
                remembered[knob] = static_cast<float> (static_cast<double> (*stored));
        applyToneValues (target, remembered);
    }
    applySelectors (target);
    for (size_t k = 0; k < switchKeys.size(); ++k)
        setSwitch (static_cast<int> (k), savedstate::flag (entered.getProperty (switchKeys[k], false)));

    if (lineup->cabinetSlotsOnly)
    {
        const auto* stored = entered.isValid() ? entered.getPropertyPointer (keys::cabinetSlot) : nullptr;
        const int slot = stored != nullptr ? savedstate::wholeNumber (*stored) : settingsOf (*lineup, target)->cabinetSlot;
        node.setProperty (keys::cabinetSlot, slot, nullptr);
        requestCabinet (cabinetText (currentCabinet()));
    }
    else
    {
        const auto name = entered.getProperty (keys::cabinet).toString();
        const int listed = std::min (irFiles.size(), factoryCount);
        int entry = -1;
        for (int i = 0; i < irFiles.size() && entry < 0; ++i)
            if (juce::File (irFiles[i]).getFileNameWithoutExtension() == name)
                entry = i;
        for (int i = 0; i < listed && entry < 0; ++i)
            if (stripNumbering (juce::File (irFiles[i])).equalsIgnoreCase (lineup->defaultIrName))
                entry = i;
        if (entry < 0 && ! irFiles.isEmpty())
            entry = 0;
        if (entry >= 0 && irIndex() != entry)
            processor->loadUserIrFile (juce::File (irFiles[entry]));
    }

    processor->syncDeviceSelection();
}

bool Channels::createState()
{
    if (findLineupNode (*processor, lineup->stateTag).isValid())
        return false;

    // A state that had a device chosen starts on the first channel, counting from the default
    // channel, that plays that device.
    const auto* parameter = processor->parameter ("preamp_device");
    int start = clampChannel (*lineup, lineup->defaultChannel);
    if (parameter != nullptr && ! lineup->channels.empty() && ! processor->capturedBlock().devices().isEmpty())
    {
        const int device = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
        const int reset = juce::roundToInt (parameter->convertFrom0to1 (params::resetValue (*parameter, processor->defaultDeviceIndex())));
        const int count = static_cast<int> (lineup->channels.size());
        if (device != reset)
            for (int k = 0; k < count; ++k)
            {
                const int c = (start + k) % count;
                if (deviceIndexOf (*processor, lineup->channels[static_cast<size_t> (c)]) == device)
                {
                    start = c;
                    break;
                }
            }
    }

    lineupNode().setProperty (keys::active, start, nullptr);
    syncProcessor();
    return true;
}
} // namespace kestruneamp::channels
