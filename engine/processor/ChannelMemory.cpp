#include "ChannelMemory.h"

#include "AmpProcessor.h"
#include "ParameterDefaults.h"
#include "capture/CapturedBlock.h"
#include "chain/FloatTolerance.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace kestruneamp
{
namespace
{
const juce::Identifier channelsType ("AmpChannels");
const juce::Identifier channelType ("Channel");
const juce::Identifier idKey ("id");
const juce::Identifier turnKey ("turn");
constexpr const char* powerAmpChannel = "ir-x-ch2-poweramp-67e9";

// A stored value as a number: numbers as they are, text read without the locale; nothing for
// anything else, and for a value that is not finite.
std::optional<float> storedNumber (const juce::var& value)
{
    double number = 0.0;
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = static_cast<double> (value);
    else if (value.isString())
    {
        const auto text = value.toString().trim().toStdString();
        const auto* first = text.data();
        const auto* last = first + text.size();
        if (first != last && *first == '+')
            ++first;
        const auto [end, error] = std::from_chars (first, last, number);
        if (error != std::errc() || end != last || first == last)
            return std::nullopt;
    }
    else
        return std::nullopt;

    if (! std::isfinite (number))
        return std::nullopt;
    return static_cast<float> (number);
}

int turnOf (const juce::ValueTree& tree)
{
    return static_cast<int> (tree.getProperty (turnKey, 0));
}

float currentValue (const AmpProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.parameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}
} // namespace

int currentDeviceIndex (const AmpProcessor& processor)
{
    const int count = processor.capturedBlock().devices().size();
    if (count == 0)
        return -1;
    const float value = currentValue (processor, "preamp_device");
    if (! std::isfinite (value))
        return 0;
    const auto rounded = std::lround (value);
    return rounded >= 0 && rounded < count ? static_cast<int> (rounded) : 0;
}

const device::DeviceLibrary::Item* findItem (const std::vector<device::DeviceLibrary::Folder>& folders, int index)
{
    for (const auto& folder : folders)
    {
        for (const auto& item : folder.items)
            if (item.devices.contains (index))
                return &item;
        if (const auto* inside = findItem (folder.children, index))
            return inside;
    }
    return nullptr;
}

const device::DeviceLibrary::Item* findMenuItem (const device::DeviceLibrary::Tree& tree, int index)
{
    for (const auto* items : { &tree.factory, &tree.user })
        for (const auto& item : *items)
            if (item.devices.contains (index))
                return &item;
    return findItem (tree.folders, index);
}

juce::String channelKey (const device::DeviceLibrary::Pack& device)
{
    return device.id.isNotEmpty() ? device.id : "name:" + device.displayName();
}

juce::StringArray channelParameterIds (const AmpProcessor& processor)
{
    juce::StringArray ids { "preamp_gain", "preamp_smooth", "preamp_boost" };
    for (int n = 1; n <= 6; ++n)
        ids.add ("preamp_meas" + juce::String (n));
    ids.add ("preamp_sel1");
    ids.add ("preamp_sel2");
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID.startsWith ("preamp_eq_"))
                ids.add (withId->paramID);
    return ids;
}

juce::ValueTree channelChild (juce::ValueTree channels, const juce::String& key, bool create)
{
    for (auto candidate : channels)
        if (candidate.hasType (channelType) && candidate.getProperty (idKey).toString() == key)
            return candidate;
    if (! create)
        return {};
    juce::ValueTree made (channelType);
    made.setProperty (idKey, key, nullptr);
    channels.appendChild (made, nullptr);
    return made;
}

void setParameterValue (AmpProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr || ! std::isfinite (value))
        return;
    const float target = parameter->convertTo0to1 (value);
    if (nearlyEqual (target, parameter->getValue()))
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();
}

int rememberedChannel (const AmpProcessor& processor, const device::DeviceLibrary::Item& item)
{
    const auto& devices = processor.capturedBlock().devices();
    const auto channels = processor.parameters().state.getChildWithName (channelsType);

    int fallback = -1, winner = -1, bestTurn = 0;
    for (const int device : item.devices)
    {
        if (device < 0 || device >= devices.size())
            continue;
        const auto& pack = devices.getReference (device);
        if (fallback < 0 || (pack.id == powerAmpChannel && devices.getReference (fallback).id != powerAmpChannel))
            fallback = device;
        const int turn = channels.isValid() ? turnOf (channelChild (channels, channelKey (pack), false)) : 0;
        if (turn > bestTurn)
        {
            bestTurn = turn;
            winner = device;
        }
    }
    return winner >= 0 ? winner : fallback;
}

bool selectDeviceChannel (AmpProcessor& processor, int device)
{
    auto& block = processor.capturedBlock();
    const auto& devices = block.devices();
    const int current = currentDeviceIndex (processor);
    if (device < 0 || device >= devices.size() || device == current)
        return false;

    processor.workspace().beginEdit ("AMP device");
    const auto ids = channelParameterIds (processor);
    auto& state = processor.parameters().state;
    auto channels = state.getChildWithName (channelsType);
    if (! channels.isValid())
    {
        channels = juce::ValueTree (channelsType);
        state.appendChild (channels, nullptr);
    }

    if (current >= 0)
    {
        auto outgoing = channelChild (channels, channelKey (devices.getReference (current)), true);
        for (const auto& id : ids)
            outgoing.setProperty (id, currentValue (processor, id), nullptr);
        const int turn = turnOf (channels) + 1;
        channels.setProperty (turnKey, turn, nullptr);
        outgoing.setProperty (turnKey, turn, nullptr);
    }

    setParameterValue (processor, "preamp_device", static_cast<float> (device));
    if (block.selectedIndex() != device)
        block.select (device);

    const auto& incoming = devices.getReference (device);
    if (const auto stored = channelChild (channels, channelKey (incoming), false); stored.isValid())
    {
        for (const auto& id : ids)
            if (stored.hasProperty (id))
                if (const auto value = storedNumber (stored.getProperty (id)))
                    setParameterValue (processor, id, *value);
    }
    else
    {
        const auto defaults = params::positionDefault (incoming.rig.chain);
        for (int n = 0; n < 6; ++n)
            setParameterValue (processor, "preamp_meas" + juce::String (n + 1), defaults.positions[static_cast<size_t> (n)]);
        for (int n = 0; n < 2; ++n)
            setParameterValue (processor, "preamp_sel" + juce::String (n + 1),
                               static_cast<float> (defaults.selectors[static_cast<size_t> (n)]));
        setParameterValue (processor, "preamp_boost", 0.0f);
    }

    processor.syncDeviceSelection();
    processor.workspace().endEdit();
    return true;
}
} // namespace kestruneamp
