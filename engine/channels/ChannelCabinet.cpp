// The channel model's cabinet half: the listed impulse-response files with their names and lazy
// content keys, the drawn cabinet slots and their requests, and the cabinet switch.
#include "CabinetSlots.h"
#include "Channels.h"
#include "IrFiles.h"
#include "LineupNode.h"
#include "ParameterWrite.h"
#include "cabir/Cabinets.h"
#include "cabir/EmbeddedIrs.h"
#include "cabir/IrLibrary.h"
#include "processor/AmpProcessor.h"
#include "processor/SavedState.h"
#include "tables/ConsoleKeys.h"

#include <algorithm>

namespace kestruneamp::channels
{
namespace
{
juce::File userIrFolder (const AmpProcessor& processor)
{
    return device::IrLibrary::userFolder (processor.getProduct().chainKind == 1 ? "Bass IRs" : "IRs");
}

juce::File factoryIrFolder()
{
    return device::IrLibrary::factoryFolder().getChildFile ("IRs");
}

juce::String stateText (const AmpProcessor& processor, const juce::Identifier& key)
{
    return processor.parameters().state.getProperty (key).toString();
}

bool validCabinetText (const juce::String& text)
{
    return cabir::State::fromText (text.toRawUTF8()).ok;
}
} // namespace

void Channels::reloadIrList()
{
    irFiles.clear();
    factoryCount = 0;
    irKeys.clear();

    if (lineup->cabinetSlotsOnly)
        return;

    const auto factory = device::IrLibrary::factoryFolder();
    const auto irs = factoryIrFolder();
    juce::Array<juce::File> candidates;
    for (const auto& line : device::IrLibrary::readSets (factory, processor->getProduct().name))
    {
        if (! line.startsWith ("IRs/"))
            continue;
        // A path that climbs out of the "IRs" folder resolves outside it and is dropped.
        const auto file = factory.getChildFile (line);
        if (file.isAChildOf (irs) && file.existsAsFile())
            candidates.add (file);
    }
    irFiles = listIrFiles (candidates, irs);
    factoryCount = irFiles.size();

    if (const auto user = userIrFolder (*processor); user.isDirectory())
        irFiles.addArray (listIrFiles (device::IrLibrary::listFiles (user)));
}

juce::String Channels::irFile (int index) const
{
    if (index < 0 || index >= std::min (irFiles.size(), factoryCount))
        return {};

    const juce::File file (irFiles[index]);
    const auto irs = factoryIrFolder();
    if (! file.isAChildOf (irs))
        return {};
    return file.getRelativePathFrom (irs).replaceCharacter ('\\', '/');
}

juce::String Channels::userIrName() const
{
    if (stateText (*processor, savedstate::userIrKey).isEmpty())
        return {};
    return stateText (*processor, savedstate::irNameKey);
}

int Channels::irIndex()
{
    const auto name = userIrName();
    if (name.isEmpty())
        return -1;

    for (int i = 0; i < irFiles.size(); ++i)
        if (juce::File (irFiles[i]).getFileNameWithoutExtension() == name)
            return i;

    // A file given a new name on disk is still found by its content.
    const auto key = stateText (*processor, savedstate::userIrKey);
    for (int i = 0; i < irFiles.size(); ++i)
        if (irKey (i) == key)
            return i;
    return -1;
}

juce::String Channels::irKey (int index)
{
    irKeys.resize (static_cast<size_t> (irFiles.size()));
    if (index < 0 || index >= irFiles.size())
        return {};

    auto& slot = irKeys[static_cast<size_t> (index)];
    if (! slot)
    {
        const juce::File file (irFiles[index]);
        juce::MemoryBlock bytes;
        if (file.getSize() <= largestIrFile && file.loadFileAsData (bytes))
            slot = EmbeddedIrs::keyOf (bytes);
        else
            slot = juce::String();
    }
    return *slot;
}

bool Channels::irOutOfStep()
{
    const int index = irIndex();
    if (index < 0)
        return false;
    if (juce::File (irFiles[index]).getFileNameWithoutExtension() != userIrName())
        return true;

    const auto key = irKey (index);
    return key.isNotEmpty() && key != stateText (*processor, savedstate::userIrKey);
}

void Channels::storeIrNames (const juce::File& file)
{
    auto state = processor->parameters().state;
    state.setProperty (savedstate::irNameKey, file.getFileNameWithoutExtension(), nullptr);
    state.setProperty (savedstate::irFromKey, file.getRelativePathFrom (userIrFolder (*processor)).replaceCharacter ('\\', '/'), nullptr);
}

bool Channels::isCabOn() const
{
    return parameterValue (*processor, "cab_on", 0.0f) > 0.5f;
}

void Channels::setCabOn (bool on)
{
    if (isCabOn() != on)
        writeParameter (*processor, "cab_on", on ? 1.0f : 0.0f);
}

int Channels::currentCabinet() const
{
    const auto node = findLineupNode (*processor, lineup->stateTag);
    int slot = 0;
    if (node.isValid() && node.hasProperty (keys::cabinetSlot))
        slot = savedstate::wholeNumber (node.getProperty (keys::cabinetSlot));
    else if (const auto* record = settingsOf (*lineup, currentChannel (*processor, *lineup)))
        slot = record->cabinetSlot;

    const int last = std::max (static_cast<int> (lineup->cabinetSlots.size()), 1) - 1;
    return std::clamp (slot, 0, last);
}

juce::String Channels::cabinetText (int slot) const
{
    if (slot < 0 || slot >= static_cast<int> (lineup->cabinetSlots.size()))
        return {};

    const auto& record = lineup->cabinetSlots[static_cast<size_t> (slot)];
    if (record.catalogName)
    {
        const auto featured = findCabinet (*record.catalogName);
        if (! featured)
            return {};
        return cabir::State::toTomlText (device::Cabinets::featured (featured->kind)[static_cast<size_t> (featured->index)].state);
    }

    if (const auto node = findLineupNode (*processor, lineup->stateTag); node.isValid())
        if (const auto stored = node.getProperty (cabinetSlotId (slot)).toString(); validCabinetText (stored))
            return stored;

    // A slot described by its fields: the default cabinet with the slot's box and horn, and a
    // second microphone on axis when the slot names one.
    auto description = cabir::State::fromText ("").state;
    if (record.box)
        description.box = record.box->toStdString();
    description.horn = record.horn;
    if (record.micModel)
    {
        description.micB.on = true;
        description.micB.model = record.micModel->toStdString();
        description.micB.x = 0.0;
        description.micB.y = 0.0;
        description.micB.distance = 0.3;
        description.micB.angle = 0.0;
        description.blend = 0.35;
    }
    return cabir::State::toTomlText (description);
}

juce::String Channels::drawnCabinetText()
{
    const auto from = stateText (*processor, savedstate::irFromKey);
    // A request in flight stands until the processor adopts a cabinet and rewrites "cab_ir_from".
    if (requestedText.isNotEmpty() && from == requestedFrom)
        return requestedText;

    requestedText.clear();
    return validCabinetText (from) ? from : juce::String();
}

void Channels::requestCabinet (const juce::String& text)
{
    const auto parsed = cabir::State::fromText (text.toRawUTF8());
    if (! parsed.ok || text == drawnCabinetText())
        return;

    requestedFrom = stateText (*processor, savedstate::irFromKey);
    requestedText = text;
    processor->requestCabSynth (parsed.state, false, true);
}

void Channels::previewCabinet (int slot)
{
    const auto parsed = cabir::State::fromText (cabinetText (slot).toRawUTF8());
    if (parsed.ok)
        processor->requestCabSynth (parsed.state, true);
}

void Channels::selectCabinet (int slot)
{
    const int last = std::max (static_cast<int> (lineup->cabinetSlots.size()) - 1, 0);
    lineupNode().setProperty (keys::cabinetSlot, std::clamp (slot, 0, last), nullptr);

    // Taken on purpose: requested even when it is the cabinet in use.
    const auto text = cabinetText (currentCabinet());
    const auto parsed = cabir::State::fromText (text.toRawUTF8());
    if (! parsed.ok)
        return;

    requestedFrom = stateText (*processor, savedstate::irFromKey);
    requestedText = text;
    processor->requestCabSynth (parsed.state, false, true);
}

void Channels::syncCabinet()
{
    if (lineup->cabinetSlotsOnly)
    {
        const auto wanted = cabinetText (currentCabinet());
        if (drawnCabinetText() != wanted)
            requestCabinet (wanted);
        return;
    }

    const int index = irIndex();
    if (index < 0)
    {
        // No entry holds the stored response: the line-up's default factory file, else the first entry.
        if (irFiles.isEmpty())
            return;
        int chosen = 0;
        const int factory = std::min (irFiles.size(), factoryCount);
        for (int i = 0; i < factory; ++i)
        {
            if (stripNumbering (juce::File (irFiles[i])).equalsIgnoreCase (lineup->defaultIrName))
            {
                chosen = i;
                break;
            }
        }
        processor->loadUserIrFile (juce::File (irFiles[chosen]));
        return;
    }

    const juce::File file (irFiles[index]);
    if (file.getFileNameWithoutExtension() != userIrName())
    {
        // Found by its content under a new name: only the names follow.
        storeIrNames (file);
        return;
    }

    if (irOutOfStep())
    {
        const bool loaded = processor->loadUserIrFile (file);
        irKeys[static_cast<size_t> (index)] = loaded ? stateText (*processor, savedstate::userIrKey) : juce::String();
    }
}
} // namespace kestruneamp::channels
