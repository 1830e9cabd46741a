#include "ChannelControls.h"

#include "ToneCurve.h"

#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "processor/DeviceTexts.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
bool isOffValue (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    return word == "off" || word == "0" || word == "false" || word == "no";
}

RowLayout layoutRow (const Row& row, int count)
{
    if (count <= 0 || row.pitch <= 0.0f || row.itemWidth <= 0.0f)
        return {};

    const float natural = static_cast<float> (count - 1) * row.pitch + row.itemWidth;
    const float fit = row.width + 0.001f >= natural ? 1.0f : row.width / natural;
    const float scale = std::max (row.leastScale, fit);

    // How many items fit at the least scale, kept as a float so that no row overflows an int.
    const float room = std::floor ((row.width / row.leastScale - row.itemWidth) / row.pitch + 0.0001f);
    const float fitting = room < 0.0f ? 0.0f : room + 1.0f;
    const int placed = row.leastScale > fit && fitting < static_cast<float> (count) ? static_cast<int> (fitting) : count;

    const bool spreads = scale >= 1.0f && row.spread && placed > 1 && static_cast<float> (placed) < fitting;
    const float step = spreads ? row.pitch * room / static_cast<float> (placed - 1) : row.pitch * scale;

    RowLayout layout;
    layout.scale = scale;
    const float first = row.x + row.width / 2.0f - step * static_cast<float> (placed - 1) / 2.0f;
    for (int i = 0; i < placed; ++i)
        layout.centres.push_back ({ first + static_cast<float> (i) * step, row.y + row.height / 2.0f });
    return layout;
}

std::vector<KeyAssignment> deviceKnobs (const channels::Channels& model, int channel, const OwnKeys& ownKeys,
                                        const KeyCaptions& keyCaptions)
{
    std::vector<int> freeKeys, keptKeys;
    for (int key = 2; key <= 7; ++key)
        (ownKeys[static_cast<size_t> (key - 2)] ? keptKeys : freeKeys).push_back (key);

    std::vector<KeyAssignment> keys;
    size_t used = 0;
    for (const auto& setting : model.deviceCaptures (channel))
    {
        if (setting.fromChannel)
            continue; // the channel fixes it: no key

        const auto& values = setting.values;
        const int offCount = static_cast<int> (std::count_if (values.begin(), values.end(), [] (const auto& v) { return isOffValue (v); }));

        if (values.size() == 2 && offCount == 1)
        {
            if (used < freeKeys.size())
            {
                const int off = isOffValue (values[0]) ? 0 : 1;
                keys.push_back ({ freeKeys[used++], setting.selector, 1 - off, off, setting.control, setting.control.toUpperCase(), {} });
            }
            continue;
        }

        const auto needed = static_cast<size_t> (values.size());
        if (freeKeys.size() - used < needed)
            continue;

        const bool plain = std::all_of (values.begin(), values.end(), [] (const auto& v) { return isPlainSetting (v); });
        for (int j = 0; j < values.size(); ++j)
        {
            KeyAssignment key { freeKeys[used++], setting.selector, j, -1, setting.control, {}, {} };
            if (plain)
            {
                key.caption = values[j].trim().toUpperCase();
                key.captionPrefix = setting.control.trim().toUpperCase();
            }
            else
            {
                key.caption = settingText (setting.control, values[j]).toUpperCase();
            }
            keys.push_back (key);
        }
    }

    for (const int key : keptKeys)
        keys.push_back ({ key, -1, -1, -1, {}, keyCaptions[static_cast<size_t> (key)], {} });
    return keys;
}

namespace
{
juce::Rectangle<float> centredOn (juce::Point<float> centre, float width, float height)
{
    return { centre.x - width / 2.0f, centre.y - height / 2.0f, width, height };
}

void addToneLegends (Markings& markings, const channels::Channels& model, int channel, const Places& places)
{
    const auto names = model.toneNames (channel);
    const auto sections = model.knobControls (channel);
    const auto row = layoutRow (places.tones, names.size());
    markings.toneScale = row.scale;

    for (size_t i = 0; i < row.centres.size(); ++i)
    {
        const auto centre = row.centres[i];
        const float side = places.toneKnobSize * row.scale;
        const float width = row.scale * places.tones.pitch - 8.0f;
        const int tone = static_cast<int> (i);

        Markings::Knob knob;
        knob.box = centredOn (centre, side, side);
        knob.label = { centre.x - width / 2.0f, places.toneLabelTop + places.toneLabelShift - 14.0f, width, 28.0f };
        knob.text = names[tone].toUpperCase();
        knob.tone = tone;
        knob.param = model.toneParameter (channel, tone);
        if (i < sections.size())
            knob.curve = toneCurve (sections[i]);
        markings.knobs.push_back (std::move (knob));
    }
}

void addFilterKeys (Markings& markings, const Places& places)
{
    if (! places.showFilterKeys)
        return;

    const float width = places.keyWidth > 0.0f ? places.keyWidth : places.keySize;
    const float height = places.keyHeight > 0.0f ? places.keyHeight : places.keySize;
    for (size_t i = 0; i < places.keys.size(); ++i)
    {
        const auto box = centredOn (places.keys[i], width, height);
        markings.keys.push_back ({ box, box, i == 0 ? "HPF" : "LPF", true, true });
    }
}

void addSwitchKeys (Markings& markings, const std::vector<KeyAssignment>& assigned, const Places& places)
{
    const auto& row = places.switches;
    const auto layout = layoutRow (row, static_cast<int> (assigned.size()));
    const auto& centres = layout.centres;
    const float k = layout.scale;
    const float side = places.keySize * k;
    markings.keyScale = k;

    for (size_t i = 0; i < centres.size(); ++i)
    {
        const auto& a = assigned[i];
        const auto box = centredOn (centres[i], side, side);
        auto label = box;
        if (! places.switchWordsOnKeys)
        {
            const bool upper = places.switchLinesAlternate && i % 2 == 1 && a.captionPrefix.isEmpty();
            const float line = upper ? places.switchLabelTop : places.switchWordLine;
            label = { centres[i].x - places.switchWordWidth / 2.0f, line - 10.0f, places.switchWordWidth, 20.0f };
        }
        markings.keys.push_back ({ box, label, a.caption, true, places.switchWordsOnKeys });
    }

    // A group label over each run of placed keys that play one selector under one prefix.
    for (size_t first = 0; first < centres.size();)
    {
        size_t last = first;
        while (last + 1 < centres.size() && assigned[last + 1].selector == assigned[first].selector
               && assigned[last + 1].captionPrefix == assigned[first].captionPrefix)
            ++last;

        if (const auto& prefix = assigned[first].captionPrefix; prefix.isNotEmpty())
        {
            const float width = k * row.pitch + (centres[last].x - centres[first].x);
            const float y = places.switchLabelTop > 0.0f && ! places.switchWordsOnKeys ? places.switchLabelTop
                                                                                       : centres[first].y - side / 2.0f - 12.0f;
            const float middle = (centres[first].x + centres[last].x) / 2.0f;
            markings.labels.push_back ({ { middle - width / 2.0f, y - 10.0f, width, 20.0f }, prefix });
        }
        first = last + 1;
    }

    if (! centres.empty() && places.switchBarHeight > 0.0f)
    {
        const float left = centres.front().x - k * (row.pitch / 2.0f + places.switchBarLeft);
        const float right = centres.back().x + k * (row.pitch / 2.0f + places.switchBarRight);
        markings.keyBar = { left, row.y + row.height / 2.0f - k * places.switchBarHeight / 2.0f, right - left,
                            k * places.switchBarHeight };
    }
}
} // namespace

Markings markingsFor (const channels::Channels& model, int channel, const Places& places, const OwnKeys& ownKeys,
                      const KeyCaptions& keyCaptions, const std::vector<KeyAssignment>& currentKeys)
{
    Markings markings;
    markings.markHeight = places.markHeight;
    addToneLegends (markings, model, channel, places);

    addFilterKeys (markings, places);
    markings.deviceKeyStart = static_cast<int> (markings.keys.size());

    const bool current = channel == channels::currentChannel (*model.processor, *model.lineup);
    addSwitchKeys (markings, current ? currentKeys : deviceKnobs (model, channel, ownKeys, keyCaptions), places);
    return markings;
}
} // namespace kestruneamp::face
