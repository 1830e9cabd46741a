// The line-up section of the console's web face document: each channel's device, held control,
// partner, reverb, mixes, drive and tone parameters, face markings (with one tone icon sprite per
// legend) and switches; the cabinets, the delay and the output boost levels.
#include "Console.h"
#include "ConsoleParameters.h"

#include "capture/CapturedBlock.h"
#include "channels/Channels.h"
#include "channels/IrFiles.h"
#include "channels/LineupNode.h"
#include "kit/JsonForms.h"
#include "kit/OpaqueBounds.h"
#include "kit/WebpWriters.h"
#include "processor/AmpProcessor.h"
#include "tables/Choices.h"

namespace kestruneamp::face
{
namespace
{
// The list entry at the value rounded to the nearest whole number (ties to even); empty outside.
juce::String entryAt (const juce::StringArray& list, float value)
{
    const auto index = static_cast<int> (std::nearbyint (value));
    return juce::isPositiveAndBelow (index, list.size()) ? list[index] : juce::String();
}

// A fixed value of the line-up switches its block off only when it is there and not above 0.5.
bool blockPresent (const channels::Lineup& lineup, const char* id)
{
    for (const auto& fixed : lineup.fixedValues)
        if (fixed.parameter == id)
            return fixed.value > 0.5f;
    return true;
}

// The tone icon of a legend: its scale drawn as a curve, at most 52 units wide and iconHeight high,
// centred in the label, at twice the face scale.
juce::Image toneIcon (const Markings::Knob& legend, float iconHeight, juce::Colour ink)
{
    const float w = legend.label.getWidth(), h = legend.label.getHeight();
    const int width = static_cast<int> (std::nearbyint (2.0f * w));
    const int height = static_cast<int> (std::nearbyint (2.0f * h));
    if (width <= 0 || height <= 0)
        return {};
    juce::Image icon (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (icon);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    auto values = legend.curve;
    if (values.size() < 2)
        values = { 0.5f, 0.5f };
    const float curveWidth = std::min (w, 52.0f);
    const float x0 = w / 2.0f - curveWidth / 2.0f;
    const float y0 = h / 2.0f - iconHeight / 2.0f;
    const float bottom = y0 + iconHeight;
    const auto n = values.size();
    juce::Path path;
    for (size_t i = 0; i < n; ++i)
    {
        const juce::Point<float> point { x0 + static_cast<float> (i) * curveWidth / static_cast<float> (n - 1),
                                         bottom - juce::jlimit (0.0f, 1.0f, values[i]) * iconHeight };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    g.setColour (ink);
    g.strokePath (path, juce::PathStrokeType (1.804257869720459f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return icon;
}
} // namespace

//==============================================================================
juce::var Console::channelFace (int channel, const juce::File& folder)
{
    const auto marks = markingsFor (channel);
    const auto knobs = deviceKnobs (channel);

    juce::Array<juce::var> tones;
    for (const auto& legend : marks.knobs)
    {
        const auto name = "tone-" + juce::String (channel) + "-" + juce::String (legend.tone);
        auto* object = new juce::DynamicObject();
        object->setProperty ("box", rectJson (legend.box));
        object->setProperty ("label", rectJson (legend.label));
        object->setProperty ("icon", saveSpriteBoxed (folder, name, toneIcon (legend, marks.markHeight, picture->inkColour())));
        object->setProperty ("text", legend.text);
        object->setProperty ("tone", legend.tone);
        object->setProperty ("param", legend.param);
        tones.add (juce::var (object));
    }

    juce::Array<juce::var> keyObjects;
    for (size_t i = static_cast<size_t> (std::max (0, marks.deviceKeyStart)); i < marks.keys.size(); ++i)
    {
        const auto& key = marks.keys[i];
        auto* object = new juce::DynamicObject();
        object->setProperty ("box", rectJson (key.box));
        object->setProperty ("label", rectJson (key.label));
        object->setProperty ("text", key.text);
        const auto paired = i - static_cast<size_t> (marks.deviceKeyStart);
        // A key without a device record of its own counts as the console's.
        if (paired < knobs.size() && knobs[paired].selector >= 0)
        {
            const auto& knob = knobs[paired];
            object->setProperty ("control", knob.control);
            object->setProperty ("param", selectorParamId ("preamp", knob.selector));
            object->setProperty ("lit", knob.lit);
            if (knob.off >= 0)
                object->setProperty ("off", knob.off);
        }
        else
        {
            object->setProperty ("own", true);
        }
        keyObjects.add (juce::var (object));
    }

    auto* face = new juce::DynamicObject();
    face->setProperty ("tones", tones);
    face->setProperty ("toneScale", static_cast<double> (marks.toneScale));
    face->setProperty ("keys", keyObjects);
    face->setProperty ("keyScale", static_cast<double> (marks.keyScale));
    face->setProperty ("frame", marks.keyBar.getWidth() > 0.0f && marks.keyBar.getHeight() > 0.0f ? rectJson (marks.keyBar) : juce::var());
    return face;
}

//==============================================================================
void Console::addLineup (juce::DynamicObject& document, const juce::File& folder)
{
    const auto& lineup = *channels.lineup;
    const bool reverb = blockPresent (lineup, "reverb_present");
    const bool delay = blockPresent (lineup, "delay_present");
    const auto value = [this] (int channel, const juce::String& id) { return channels.channelValue (channel, id); };

    juce::Array<juce::var> channelObjects;
    for (int c = 0; c < static_cast<int> (lineup.channels.size()); ++c)
    {
        const auto& record = lineup.channels[static_cast<size_t> (c)];
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", record.name);
        object->setProperty ("pack", record.device);
        auto* held = new juce::DynamicObject();
        if (record.controlName)
            held->setProperty (*record.controlName, record.controlValue.value_or (juce::String()));
        object->setProperty ("held", juce::var (held));
        object->setProperty ("pair", lineup.pairedChannels ? juce::var (c ^ 1) : juce::var());
        object->setProperty ("hot", false); // the line-up keeps no hot flag
        object->setProperty ("reverb", entryAt (choices::reverbTypes, value (c, "reverb_type")));
        object->setProperty ("reverbMix", reverb ? static_cast<double> (value (c, "reverb_mix")) : 0.0);
        object->setProperty ("delayMix", delay ? static_cast<double> (value (c, "delay_mix")) : 0.0);
        object->setProperty ("drive", paramJson ("preamp_gain", value (c, "preamp_gain")));

        juce::Array<juce::var> tones;
        const auto names = channels.toneNames (c);
        for (int k = 0; k < names.size(); ++k)
        {
            const auto id = channels.toneParameter (c, k);
            auto tone = paramJson (id, id.isEmpty() ? 0.0f : value (c, id));
            tone.getDynamicObject()->setProperty ("name", names[k]);
            tones.add (tone);
        }
        object->setProperty ("tones", tones);
        object->setProperty ("face", channelFace (c, folder));

        juce::Array<juce::var> switches;
        for (const auto& capture : channels.deviceCaptures (c))
        {
            auto* item = new juce::DynamicObject();
            item->setProperty ("name", capture.control);
            juce::Array<juce::var> positions;
            for (const auto& position : capture.values)
                positions.add (position);
            item->setProperty ("values", positions);
            item->setProperty ("opening", capture.valueIndex);
            item->setProperty ("held", capture.fromChannel);
            switches.add (juce::var (item));
        }
        object->setProperty ("switches", switches);
        channelObjects.add (juce::var (object));
    }

    juce::Array<juce::var> cabinets;
    juce::String cabinet = lineup.defaultIrName;
    const auto cabinetObject = [&cabinets] (const juce::String& file, const juce::String& name, const juce::String& from) {
        auto* item = new juce::DynamicObject();
        item->setProperty ("file", file);
        item->setProperty ("name", name);
        item->setProperty ("folder", from);
        cabinets.add (juce::var (item));
    };
    if (lineup.cabinetSlotsOnly)
    {
        for (const auto& slot : lineup.cabinetSlots)
        {
            const auto file = slot.catalogName.value_or (juce::String());
            cabinetObject (file, file.isEmpty() ? juce::String() : catalogDisplayName (file), {});
        }
        if (! lineup.channels.empty())
        {
            const auto lead = juce::jlimit (0, static_cast<int> (lineup.channels.size()) - 1, static_cast<int> (lineup.defaultChannel));
            const auto slot = lineup.channels[static_cast<size_t> (lead)].cabinetSlot;
            if (juce::isPositiveAndBelow (slot, static_cast<int> (lineup.cabinetSlots.size())))
                if (const auto& name = lineup.cabinetSlots[static_cast<size_t> (slot)].catalogName; name && name->isNotEmpty())
                    cabinet = *name;
        }
    }
    else
    {
        for (int i = 0; i < channels.irFiles.size(); ++i)
        {
            const juce::File file (channels.irFiles[i]);
            cabinetObject (channels::stripNumbering (file), channels::displayName (file), channels.irFile (i));
        }
    }

    auto* delayObject = new juce::DynamicObject();
    delayObject->setProperty ("division", entryAt (choices::delayDivisions, value (0, "delay_div")));
    delayObject->setProperty ("bpm", static_cast<double> (value (0, "delay_bpm")));

    auto* lineupObject = new juce::DynamicObject();
    lineupObject->setProperty ("channels", channelObjects);
    lineupObject->setProperty ("cabinet", cabinet);
    lineupObject->setProperty ("cabinets", cabinets);
    lineupObject->setProperty ("cabSteps", std::max (2, cabinets.size()));
    lineupObject->setProperty ("delay", juce::var (delayObject));
    document.setProperty ("lineup", juce::var (lineupObject));

    auto* boost = new juce::DynamicObject();
    boost->setProperty ("param", "out_boost");
    boost->setProperty ("levels", juce::Array<juce::var> { -3, 0, 3, 6, 9 });
    const auto* outBoost = processor.parameter ("out_boost");
    boost->setProperty ("default", outBoost != nullptr ? static_cast<double> (outBoost->convertFrom0to1 (outBoost->getDefaultValue())) : 3.0);
    document.setProperty ("boostLevel", juce::var (boost));
}
} // namespace kestruneamp::face
