// The channel model's device half: a channel's device, its tone knobs, switches and frequency
// selector, its selector settings, and the processor brought in step with the current channel.
#include "Channels.h"

#include "LineupNode.h"
#include "ParameterWrite.h"
#include "processor/AmpProcessor.h"
#include "tables/ConsoleKeys.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::channels
{
namespace
{
using wendmark::rigplayer::Control;
using wendmark::rigplayer::RigUnit;

constexpr size_t measuredSections = 6; // the six "preamp_meas" parameters

juce::String measurementId (int section)
{
    return "preamp_meas" + juce::String (section + 1);
}

juce::String text (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.c_str(), static_cast<int> (utf8.size()));
}

// The index of the channel's device in the processor's device table (its id compared byte for
// byte); -1 when the table has none of that id.
int deviceIndex (const AmpProcessor& processor, const Lineup& lineup, int channel)
{
    if (lineup.channels.empty())
        return -1;

    const auto& wanted = lineup.channels[static_cast<size_t> (clampChannel (lineup, channel))].device;
    const auto& devices = processor.capturedBlock().devices();
    for (int i = 0; i < devices.size(); ++i)
        if (devices.getReference (i).id == wanted)
            return i;
    return -1;
}

// The first neural-capture unit of the channel's device; null when there is none.
const RigUnit* captureUnit (const AmpProcessor& processor, const Lineup& lineup, int channel)
{
    const int index = deviceIndex (processor, lineup, channel);
    if (index < 0)
        return nullptr;

    const auto& chain = processor.capturedBlock().devices().getReference (index).rig.chain;
    const auto unit = std::find_if (chain.begin(), chain.end(), [] (const RigUnit& u) { return u.kind == RigUnit::nam; });
    return unit != chain.end() ? &*unit : nullptr;
}

bool isBassChain (const AmpProcessor& processor)
{
    return processor.getProduct().chainKind == 1;
}
} // namespace

Channels::Channels (AmpProcessor& owner, const Lineup& channelLineup)
    : processor (&owner), lineup (&channelLineup)
{
}

juce::ValueTree Channels::lineupNode()
{
    if (auto node = findLineupNode (*processor, lineup->stateTag); node.isValid())
        return node;

    juce::ValueTree node (lineup->stateTag);
    node.setProperty (keys::active, clampChannel (*lineup, lineup->defaultChannel), nullptr);
    processor->parameters().state.appendChild (node, nullptr);
    return node;
}

//==============================================================================
std::vector<Channels::Section> Channels::deviceSections (int channel) const
{
    const auto* unit = captureUnit (*processor, *lineup, channel);
    if (unit == nullptr)
        return {};

    const auto count = std::min (unit->tone.size(), measuredSections);
    return { unit->tone.begin(), unit->tone.begin() + static_cast<std::ptrdiff_t> (count) };
}

SectionRoles Channels::sectionRoles (const std::vector<Section>& sections) const
{
    SectionRoles roles;
    const int count = static_cast<int> (std::min (sections.size(), measuredSections));

    if (! isBassChain (*processor))
    {
        for (int i = 0; i < count; ++i)
            roles.knobs.push_back (i);
        return roles;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& section = sections[static_cast<size_t> (i)];
        if (! section.positions.empty() && section.sections.empty() && section.positions.front().hz > 0.0)
        {
            // Only the first section naming fixed frequencies is the selector; a later one has no role.
            if (roles.fixed < 0)
                roles.fixed = i;
        }
        else if (section.sweep > 0)
        {
            roles.knobs.push_back (i);
        }
        else if (std::any_of (section.positions.begin(), section.positions.end(),
                              [] (const Section::Position& p) { return ! p.sections.empty(); }))
        {
            roles.switches.push_back (i);
        }
    }
    return roles;
}

juce::String Channels::toneParameter (int channel, int knob) const
{
    if (! isBassChain (*processor))
        return knob >= 0 && knob < toneNames (channel).size() ? measurementId (knob) : juce::String();

    const auto roles = sectionRoles (deviceSections (channel));
    if (roles.knobs.empty() && roles.switches.empty())
    {
        // A device without measured controls plays the device EQ's three knobs.
        static const char* const eqKnobs[] = { "preamp_eq_lo_db", "preamp_eq_b1_db", "preamp_eq_hi_db" };
        return knob >= 0 && knob < 3 ? juce::String (eqKnobs[knob]) : juce::String();
    }

    if (knob < 0 || knob >= static_cast<int> (roles.knobs.size()))
        return {};
    return measurementId (roles.knobs[static_cast<size_t> (knob)]);
}

juce::String Channels::fixedControlParameter (int channel) const
{
    if (! isBassChain (*processor))
        return {};
    const auto roles = sectionRoles (deviceSections (channel));
    return roles.fixed >= 0 ? measurementId (roles.fixed) : juce::String();
}

juce::String Channels::switchParameter (int channel, int index) const
{
    if (! isBassChain (*processor))
        return {};
    const auto roles = sectionRoles (deviceSections (channel));
    if (index < 0 || index >= static_cast<int> (roles.switches.size()))
        return {};
    return measurementId (roles.switches[static_cast<size_t> (index)]);
}

juce::StringArray Channels::toneNames (int channel) const
{
    const auto sections = deviceSections (channel);
    juce::StringArray names;

    if (! isBassChain (*processor))
    {
        for (const auto& section : sections)
            names.add (text (section.name).trim());
        return names;
    }

    const auto roles = sectionRoles (sections);
    if (roles.knobs.empty())
        return roles.switches.empty() ? defaultToneNames : juce::StringArray();

    for (const int k : roles.knobs)
        names.add (text (sections[static_cast<size_t> (k)].name).trim());
    return names;
}

int Channels::toneIndex (int channel, int band) const
{
    const auto names = toneNames (channel);
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        const bool serves = band == 0   ? name.equalsIgnoreCase ("Bass")
                            : band == 1 ? name.equalsIgnoreCase ("Middle") || name.equalsIgnoreCase ("Mid")
                                        : name.equalsIgnoreCase ("Treble");
        if (serves)
            return i;
    }
    return -1;
}

std::vector<Channels::Section> Channels::knobControls (int channel) const
{
    auto sections = deviceSections (channel);
    if (! isBassChain (*processor))
        return sections;

    std::vector<Section> knobs;
    for (const int k : sectionRoles (sections).knobs)
        knobs.push_back (sections[static_cast<size_t> (k)]);
    return knobs;
}

bool Channels::fixedControl (int channel, Section& out) const
{
    if (! isBassChain (*processor))
        return false;

    const auto sections = deviceSections (channel);
    const auto roles = sectionRoles (sections);
    if (roles.fixed < 0)
        return false;
    out = sections[static_cast<size_t> (roles.fixed)];
    return true;
}

bool Channels::switchControl (int channel, int index, Section& out) const
{
    if (! isBassChain (*processor))
        return false;

    const auto sections = deviceSections (channel);
    const auto roles = sectionRoles (sections);
    if (index < 0 || index >= static_cast<int> (roles.switches.size()))
        return false;
    out = sections[static_cast<size_t> (roles.switches[static_cast<size_t> (index)])];
    return true;
}

std::vector<Channels::SelectorSetting> Channels::deviceCaptures (int channel) const
{
    const auto* unit = captureUnit (*processor, *lineup, channel);
    if (unit == nullptr)
        return {};

    const auto& record = lineup->channels[static_cast<size_t> (clampChannel (*lineup, channel))];
    std::vector<SelectorSetting> settings;

    for (const auto& control : unit->captures.controls)
    {
        // The stepped dial is the capture dial, not a selector; a third selector has no parameter.
        if (control.role == Control::gain || control.values.size() < 2 || settings.size() >= 2)
            continue;

        SelectorSetting setting;
        setting.selector = static_cast<int> (settings.size());
        setting.control = text (control.name);
        for (const auto& value : control.values)
            setting.values.add (text (value));

        juce::String wanted;
        if (record.controlName && *record.controlName == setting.control)
        {
            wanted = record.controlValue.value_or (juce::String());
            setting.fromChannel = true;
        }
        else
        {
            wanted = text (control.defaultValue());
        }
        setting.valueIndex = std::max (0, setting.values.indexOf (wanted));
        settings.push_back (std::move (setting));
    }
    return settings;
}

void Channels::applySelectors (int channel)
{
    for (const auto& setting : deviceCaptures (channel))
        if (setting.fromChannel)
            writeParameter (*processor, selectorParamId ("preamp", setting.selector), static_cast<float> (setting.valueIndex));

    if (const auto* record = settingsOf (*lineup, channel); record != nullptr && record->blendOnSelect && record->blend)
        writeParameter (*processor, "amp_blend_wet", *record->blend);
}

void Channels::syncProcessor()
{
    const int channel = currentChannel (*processor, *lineup);

    if (const int device = deviceIndex (*processor, *lineup, channel); device >= 0)
    {
        const float value = parameterValue (*processor, "preamp_device", 0.0f);
        if (static_cast<int> (std::lround (value)) != device)
        {
            writeParameter (*processor, "preamp_device", static_cast<float> (device));
            processor->syncDeviceSelection();
        }
    }

    applySelectors (channel);
    syncCabinet();
}
} // namespace kestruneamp::channels
