// The console brings its face in step with the current channel: the tone knobs' bindings, the
// switch keys with their captions, the markings the picture engraves, the cabinet plate and its
// caption. Knobs are rebound only on a new parameter id and the picture's cache is dropped only
// when the markings differ.
#include "ChannelControls.h"
#include "Console.h"

#include "cabir/Cabinets.h"
#include "channels/CabinetSlots.h"
#include "channels/Channels.h"
#include "channels/IrFiles.h"
#include "channels/LineupNode.h"
#include "processor/AmpProcessor.h"

namespace kestruneamp::face
{
void Console::refreshChannel()
{
    const int channel = channels::currentChannel (processor, *channels.lineup);
    channelShown (channel);
    bindToneKnobs();
    refreshKeysAndMarkings();

    if (auto* plate = plates[2].get())
    {
        const int r = channels.lineup->cabinetSlotsOnly ? channels.currentCabinet() : channels.irIndex();
        const int n = plate->steps;
        if (r != -1 && n >= 2)
        {
            const float p = std::min (static_cast<float> (juce::jlimit (0, n - 1, r)) / static_cast<float> (n - 1), 1.0f);
            if (std::abs (p - plate->value) >= 1.0e-6f)
            {
                plate->value = p;
                plate->repaint();
            }
        }
    }

    refreshCabinetCaption();
}

void Console::bindToneKnobs()
{
    const int channel = channels::currentChannel (processor, *channels.lineup);
    for (size_t i = 0; i < toneKnobs.size(); ++i)
    {
        auto& knob = *toneKnobs[i];
        const auto id = channels.toneParameter (channel, static_cast<int> (i));
        if (id.isEmpty())
        {
            knob.onDragStart = nullptr;
            knob.onChange = nullptr;
            knob.onDragEnd = nullptr;
            toneAttachments[i].reset();
            toneIds[i] = {};
        }
        else if (id != toneIds[i])
        {
            auto fresh = attach (knob, id); // the old attachment goes after the new one exists
            toneAttachments[i] = std::move (fresh);
            toneIds[i] = id;
        }
    }
}

void Console::refreshKeysAndMarkings()
{
    const int channel = channels::currentChannel (processor, *channels.lineup);
    keyAssignments = deviceKnobs (channel);

    for (const auto& assignment : keyAssignments)
    {
        if (assignment.selector < 0)
            continue;
        auto& key = *keys[static_cast<size_t> (assignment.key)];
        key.setEnabled (true);
        const auto* parameter = processor.parameter (selectorParamId ("preamp", assignment.selector));
        const int value = parameter != nullptr ? juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) : 0;
        key.setOn (value == assignment.lit);
        keyCaptions[static_cast<size_t> (assignment.key)] = assignment.fullCaption();
    }

    markings = markingsFor (channel);

    for (size_t i = 0; i < toneKnobs.size(); ++i)
    {
        const bool shown = i < markings.knobs.size();
        if (shown)
        {
            toneKnobs[i]->setBounds (roundedBounds (markings.knobs[i].box));
            toneSpots[i]->setBounds (roundedBounds (markings.knobs[i].label));
        }
        toneKnobs[i]->setVisible (shown);
        toneSpots[i]->setVisible (shown);
    }

    std::array<bool, 8> used {};
    auto record = static_cast<size_t> (markings.deviceKeyStart);
    for (const auto& assignment : keyAssignments)
    {
        if (record >= markings.keys.size())
            break;
        keys[static_cast<size_t> (assignment.key)]->setBounds (roundedBounds (markings.keys[record].box));
        used[static_cast<size_t> (assignment.key)] = true;
        ++record;
    }
    for (size_t k = 2; k < keys.size(); ++k)
        keys[k]->setVisible (used[k]);

    if (picture->markings != markings)
    {
        picture->markings = markings;
        picture->cache = {};
        picture->repaint();
    }

    showMarkings (markings);
}

void Console::refreshCabinetCaption()
{
    juce::String value;
    if (! channels.isCabOn())
        value = "OFF";
    else if (channels.lineup->cabinetSlotsOnly)
    {
        const int slot = channels.currentCabinet();
        const auto& slots = channels.lineup->cabinetSlots;
        if (slot >= 0 && static_cast<size_t> (slot) < slots.size() && slots[static_cast<size_t> (slot)].catalogName)
            if (const auto found = channels::findCabinet (*slots[static_cast<size_t> (slot)].catalogName))
            {
                const auto& list = device::Cabinets::featured (found->kind);
                if (found->index >= 0 && static_cast<size_t> (found->index) < list.size())
                    value = list[static_cast<size_t> (found->index)].name;
            }
    }
    else
    {
        int place = -1;
        if (const auto* plate = plates[2].get())
            place = plate->steps >= 2 ? juce::roundToInt (static_cast<float> (plate->steps - 1) * plate->value) : 0;
        if (place >= 0 && place < channels.irFiles.size())
            value = channels::displayName (juce::File (channels.irFiles[place]));
    }

    if (cabLegend.text != "CAB" || cabLegend.valueText != value)
    {
        cabLegend.text = "CAB";
        cabLegend.valueText = value;
        cabLegend.repaint();
    }
}

std::vector<KeyAssignment> Console::deviceKnobs (int channel) const
{
    return face::deviceKnobs (channels, channel, ownKeys, keyCaptions);
}

Markings Console::markingsFor (int channel) const
{
    return face::markingsFor (channels, channel, places, ownKeys, keyCaptions, keyAssignments);
}
} // namespace kestruneamp::face
