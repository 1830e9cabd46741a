#include "Presets.h"

#include "channels/CabinetSlots.h"
#include "channels/Channels.h"
#include "channels/IrFiles.h"
#include "channels/LineupNode.h"
#include "channels/ParameterWrite.h"
#include "processor/AmpProcessor.h"
#include "processor/ParameterDefaults.h"
#include "processor/SavedState.h"
#include "tables/ConsoleKeys.h"
#include "tables/PresetSound.h"

#include <algorithm>

namespace kestruneamp::channels
{
namespace
{
// A name whose file name is empty or hidden is no name: it would list as an empty name.
bool usableName (const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName (name);
    return legal.isNotEmpty() && ! legal.startsWithChar ('.');
}

// The memory record of a slot in the live line-up node; an invalid tree when there is none.
juce::ValueTree recordOf (const juce::ValueTree& node, int slot)
{
    for (const auto& child : node)
        if (child.hasType (keys::channel) && child.hasProperty (keys::index)
            && savedstate::wholeNumber (child.getProperty (keys::index)) == slot)
            return child;
    return {};
}

// Puts a property of the line-up node back as it was (void: missing).
void putBack (juce::ValueTree node, const juce::Identifier& name, const juce::var& value)
{
    if (value.isVoid())
        node.removeProperty (name, nullptr);
    else
        node.setProperty (name, value, nullptr);
}
} // namespace

Presets::Presets (AmpProcessor& processorToUse, Channels& channelsToUse) : processor (&processorToUse), channels (&channelsToUse)
{
}

PresetFolder Presets::location() const
{
    const auto product = juce::String::fromUTF8 (processor->getProduct().name);
    return PresetFolder (product, "." + product.toLowerCase());
}

bool Presets::exists (const juce::String& name) const
{
    return name.isNotEmpty() && location().fileFor (name).existsAsFile();
}

juce::String Presets::currentName() const
{
    return Channels::property (*processor, channels->lineup->stateTag, keys::preset).toString();
}

void Presets::setParamValue (juce::ValueTree& tree, const juce::String& id, float value)
{
    if (auto child = savedstate::parameterChild (tree, id); child.isValid())
        child.setProperty (savedstate::valueKey, static_cast<double> (value), nullptr);
}

juce::String Presets::sound() const
{
    const auto& lineup = *channels->lineup;
    const auto live = findLineupNode (*processor, lineup.stateTag);

    // What makes no different sound is set neutral or left out.
    auto copy = processor->parameters().copyState();
    setParamValue (copy, "in_trim", 0.0f);
    if (const auto* legacy = processor->getProduct().legacyProperty; legacy != nullptr && *legacy != 0)
        copy.removeProperty (legacy, nullptr);
    setParamValue (copy, "preamp_smooth", 1.0f);
    setParamValue (copy, "preamp_device", 0.0f);
    copy.removeChild (savedstate::parameterChild (copy, lineup.channelParameter), nullptr);
    copy.removeChild (copy.getChildWithName (lineup.stateTag), nullptr);

    // The channel state in one form: every channel (pair) with its values, the playing one's
    // live, the others' remembered or, never played, the line-up's.
    const int current = currentChannel (*processor, lineup);
    const int playing = settingsChannel (lineup, current);
    const int count = static_cast<int> (lineup.channels.size());
    juce::ValueTree node (lineup.stateTag);
    node.setProperty (keys::active, current, nullptr);

    for (int slot = 0; slot < count; ++slot)
    {
        if (lineup.pairedChannels && slot % 2 == 1)
            continue;

        const bool isPlaying = slot == playing;
        const auto stored = recordOf (live, slot);
        juce::ValueTree record (keys::channel);
        record.setProperty (keys::index, slot, nullptr);

        if (lineup.pairedChannels)
        {
            int played = slot;
            if (isPlaying)
                played = current;
            else if (stored.hasProperty (keys::played))
                if (const int kept = savedstate::wholeNumber (stored.getProperty (keys::played)); kept >= slot && kept <= slot + 1 && kept < count)
                    played = kept;
            record.setProperty (keys::played, played, nullptr);
        }

        for (const auto& id : channels->watchedParameters)
        {
            double value = 0.0;
            if (isPlaying)
                value = parameterValue (*processor, id);
            else if (const auto* kept = stored.getPropertyPointer (id))
                value = static_cast<double> (*kept);
            else
                value = channels->channelValue (slot, id);
            record.setProperty (id, value, nullptr);
        }

        for (size_t k = 0; k < switchKeys.size(); ++k)
            record.setProperty (switchKeys[k],
                                isPlaying ? Channels::switchOn (*processor, lineup.stateTag, static_cast<int> (k))
                                          : savedstate::flag (stored.getProperty (switchKeys[k], false)),
                                nullptr);

        juce::String cabinet;
        if (isPlaying)
            cabinet = channels->userIrName();
        else if (stored.hasProperty (keys::cabinet))
            cabinet = stored.getProperty (keys::cabinet).toString();
        else if (! lineup.cabinetSlotsOnly && ! channels->irFiles.isEmpty())
        {
            // The default impulse response a first visit plays.
            const int factory = std::min (channels->irFiles.size(), channels->factoryCount);
            int entry = 0;
            for (int i = 0; i < factory; ++i)
                if (stripNumbering (juce::File (channels->irFiles[i])).equalsIgnoreCase (lineup.defaultIrName))
                {
                    entry = i;
                    break;
                }
            cabinet = juce::File (channels->irFiles[entry]).getFileNameWithoutExtension();
        }
        record.setProperty (keys::cabinet, cabinet, nullptr);

        if (lineup.cabinetSlotsOnly)
        {
            int cabinetSlot = lineup.channels[static_cast<size_t> (slot)].cabinetSlot;
            if (isPlaying)
                cabinetSlot = channels->currentCabinet();
            else if (stored.hasProperty (keys::cabinetSlot))
                cabinetSlot = savedstate::wholeNumber (stored.getProperty (keys::cabinetSlot));
            record.setProperty (keys::cabinetSlot, cabinetSlot, nullptr);
        }

        node.appendChild (record, nullptr);
    }

    for (int slot = 0; slot < static_cast<int> (lineup.cabinetSlots.size()); ++slot)
        node.setProperty (cabinetSlotId (slot), channels->cabinetText (slot), nullptr);
    copy.appendChild (node, nullptr);

    return presetSoundDigest (copy);
}

bool Presets::isChanged() const
{
    const auto node = findLineupNode (*processor, channels->lineup->stateTag);
    const auto preset = node.getProperty (keys::preset).toString();
    return preset.isNotEmpty() && node.getProperty (keys::presetSound).toString() != sound();
}

void Presets::remember (const juce::String& name)
{
    if (! findLineupNode (*processor, channels->lineup->stateTag).isValid())
        return;

    auto& workspace = processor->workspace();
    workspace.beginChange();
    channels->setProperty (keys::preset, name);
    channels->setProperty (keys::presetSound, name.isNotEmpty() ? sound() : juce::String());
    workspace.endChange();
}

bool Presets::save (const juce::String& name)
{
    if (! usableName (name))
        return false;

    const auto node = findLineupNode (*processor, channels->lineup->stateTag);
    const auto previousName = node.getProperty (keys::preset);
    const auto previousSound = node.getProperty (keys::presetSound);

    // The file carries its own name and fingerprint.
    remember (name);
    processor->syncSelections();
    processor->storeDeviceSelection();

    auto copy = processor->parameters().copyState();
    processor->embedCabIrs (copy);
    processor->tagProduct (copy);

    auto& workspace = processor->workspace();
    if (! location().write (name, copy))
    {
        // Nothing was saved: the sound stays the preset it was.
        if (node.isValid())
        {
            workspace.beginChange();
            putBack (node, keys::preset, previousName);
            putBack (node, keys::presetSound, previousSound);
            workspace.endChange();
        }
        return false;
    }

    if (! workspace.isBusy())
        workspace.markSaved();
    return true;
}

bool Presets::rename (const juce::String& newName)
{
    const auto current = currentName();
    if (! usableName (newName) || newName == current || ! exists (current) || exists (newName))
        return false;

    const auto folder = location();
    if (! folder.fileFor (current).moveFileTo (folder.fileFor (newName)))
        return false;

    auto& workspace = processor->workspace();
    workspace.beginChange();
    channels->setProperty (keys::preset, newName);
    workspace.endChange();
    return true;
}

void Presets::init()
{
    auto tree = processor->presetState();
    const auto device = processor->defaultDeviceIndex();
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() != "in_trim")
            setParamValue (tree, ranged->getParameterID(), ranged->convertFrom0to1 (params::resetValue (*ranged, device)));

    // Without its line-up node the state starts the default channel afresh on the engine's next tick.
    tree.removeChild (tree.getChildWithName (channels->lineup->stateTag), nullptr);
    processor->restoreCabIrSelection (tree);

    if (processor->workspace().isBusy())
        return;
    storeLive (tree, "Init");
    processor->workspace().markSaved();
}

Presets::Loaded Presets::load (const juce::String& name)
{
    // Only a parameter state of this chain is a preset: another root would take the parameters' place.
    auto tree = location().read (name);
    if (! tree.hasType (savedstate::stateType) || ! processor->chainMatches (tree))
        return Loaded::refused;

    auto& workspace = processor->workspace();
    if (workspace.isBusy())
        return Loaded::busy;

    AmpProcessor::stripProductTags (tree);
    processor->restoreEmbeddedIrs (tree);
    processor->migrateLegacyState (tree);
    processor->applyCabDefaults (tree);
    processor->restoreCabIrSelection (tree);

    // The player's input trim and smoothing stay as they are.
    for (const auto* id : { "in_trim", "preamp_smooth" })
        if (processor->parameter (id) != nullptr)
            setParamValue (tree, id, parameterValue (*processor, id));

    storeLive (tree, "Load " + name);
    remember (name);
    workspace.markSaved();
    return Loaded::loaded;
}

void Presets::storeLive (const juce::ValueTree& tree, const juce::String& label)
{
    // An edit still open (a tap-tempo run, say) is closed and recorded as its own step first.
    auto& workspace = processor->workspace();
    workspace.commitOpenEdit();
    workspace.storeSlot (workspace.activeSlot(), tree, label);
}
} // namespace kestruneamp::channels
