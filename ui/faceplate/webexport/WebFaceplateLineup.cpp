// The "lineup" member of the faceplate export (the current device, its channels and the channel
// memory's rules, the settings every channel shares) and the reference pictures.
#include "WebFaceplate.h"

#include "cabir/IrLibrary.h"
#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "processor/ParameterDefaults.h"
#include "tables/FactoryIrs.h"

namespace kestruneamp
{
namespace
{
double plainOf (const AmpProcessor& processor, const char* id)
{
    auto* parameter = processor.parameter (id);
    return parameter != nullptr ? static_cast<double> (parameter->convertFrom0to1 (parameter->getValue())) : 0.0;
}

juce::String textOf (const AmpProcessor& processor, const char* id)
{
    auto* parameter = processor.parameter (id);
    return parameter != nullptr ? parameter->getText (parameter->getValue(), 64) : juce::String();
}
} // namespace

juce::String WebFaceplate::toneTypeName (int toneType)
{
    static const char* const names[] { "clean", "edge", "crunch", "high-gain", "modern" };
    return names[juce::jlimit (0, 4, toneType)];
}

juce::var WebFaceplate::lineup()
{
    auto& amp = editor.faceplateView().ampPanel();
    const auto prefix = amp.pictureId().toString().dropLastCharacters (4);
    auto* result = new juce::DynamicObject();
    const auto& devices = processor.capturedBlock().devices();
    if (const auto* item = findMenuItem (amp.menuTree(), currentDeviceIndex (processor)))
    {
        result->setProperty ("device", item->title);
        juce::Array<juce::var> channels;
        auto* smoothParameter = processor.parameter (prefix + "_smooth");
        for (int i = 0; i < item->devices.size(); ++i)
        {
            if (! juce::isPositiveAndBelow (item->devices[i], devices.size()))
                continue;
            const auto& pack = devices.getReference (item->devices[i]);
            auto* channel = new juce::DynamicObject();
            channel->setProperty ("pack", channelKey (pack));
            channel->setProperty ("key", i < item->labels.size() ? item->labels[i] : juce::String());
            channel->setProperty ("toneType", toneTypeName (pack.toneType));
            const auto opening = params::positionDefault (pack.rig.chain);
            auto* opens = new juce::DynamicObject();
            opens->setProperty ("gain", plainOf (processor, "preamp_gain"));
            opens->setProperty ("smooth", smoothParameter != nullptr
                                              && smoothParameter->convertFrom0to1 (smoothParameter->getValue()) > 0.5f);
            juce::Array<juce::var> tones;
            for (size_t j = 0; j < amp.eqSection().bands.size() && j < opening.positions.size(); ++j)
                tones.add (static_cast<double> (opening.positions[j]));
            opens->setProperty ("tones", tones);
            channel->setProperty ("opening", opens);
            channels.add (channel);
        }
        result->setProperty ("channels", channels);
    }

    auto* memory = new juce::DynamicObject();
    memory->setProperty ("kind", "kestruneamp");
    juce::Array<juce::var> kept;
    for (const auto& id : channelParameterIds (processor))
        kept.addIfNotAlreadyThere (id);
    memory->setProperty ("keptPerChannel", kept);
    memory->setProperty ("firstVisitCarries", juce::Array<juce::var> { "preamp_gain", prefix + "_smooth", "preamp_eq_*" });
    memory->setProperty ("firstVisitOpens", "the pack's own tones and switches (device::PackOpening)");
    memory->setProperty ("global", "the room, both mixes, the cabinet, the cuts, IN and OUT: one for every channel");
    result->setProperty ("memory", memory);

    auto* reverb = new juce::DynamicObject();
    reverb->setProperty ("type", textOf (processor, "reverb_type"));
    reverb->setProperty ("mix", plainOf (processor, "reverb_mix"));
    result->setProperty ("reverb", reverb);
    auto* delay = new juce::DynamicObject();
    delay->setProperty ("division", textOf (processor, "delay_div"));
    delay->setProperty ("bpm", plainOf (processor, "delay_bpm"));
    delay->setProperty ("mix", plainOf (processor, "delay_mix"));
    delay->setProperty ("repeats", plainOf (processor, "delay_repeats"));
    result->setProperty ("delay", delay);

    juce::StringArray titles;
    for (const auto& row : choices::factoryIrs)
        titles.add (juce::String::fromUTF8 (row.title));
    auto* cab = new juce::DynamicObject();
    const auto index = juce::roundToInt (plainOf (processor, "cab_ir"));
    cab->setProperty ("irName", juce::isPositiveAndBelow (index, titles.size()) ? titles[index] : juce::String());
    cab->setProperty ("catalog", irCatalog (titles, device::IrLibrary::irData (processor.getProduct().name)));
    result->setProperty ("cab", cab);

    auto* cuts = new juce::DynamicObject();
    cuts->setProperty ("hpfHz", plainOf (processor, "cab_hpf_hz"));
    cuts->setProperty ("lpfHz", plainOf (processor, "cab_lpf_hz"));
    result->setProperty ("cuts", cuts);
    result->setProperty ("turbo", "none");
    return result;
}

juce::var WebFaceplate::irCatalog (const juce::StringArray& titles, const std::vector<device::IrLibrary::FactoryIr>& entries)
{
    juce::Array<juce::var> catalog;
    for (const auto index : irStateValues (titles.size()))
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("index", index);
        entry->setProperty ("name", titles[index]);
        entry->setProperty ("file", static_cast<size_t> (index) < entries.size() ? entries[static_cast<size_t> (index)].fileName
                                                                                 : juce::String());
        entry->setProperty ("sprite", "sprites/ir-" + slug (titles[index]) + ".png");
        catalog.add (entry);
    }
    return catalog;
}

juce::var WebFaceplate::references()
{
    auto& faceplate = editor.faceplateView();
    auto& amp = faceplate.ampPanel();
    auto& eq = amp.eqSection();
    struct Entry
    {
        juce::String key;
        juce::Component* knob;
        juce::String id;
    };
    std::vector<Entry> entries { { "gain", &amp.gainKnobView(), "preamp_gain" },
                                 { "reverb-mix", &faceplate.reverbBlock().mix, "reverb_mix" },
                                 { "delay-mix", &faceplate.delayBlock().mix, "delay_mix" } };
    for (size_t i = 0; i < eq.bands.size() && i < eq.knobs.size(); ++i)
        entries.push_back ({ slug (eq.bands[i].name), eq.knobs[i].get(), eq.bands[i].paramId });

    auto* result = new juce::DynamicObject();
    for (const auto& entry : entries)
    {
        auto* steps = new juce::DynamicObject();
        if (auto* parameter = processor.parameter (entry.id))
        {
            const auto fallback = parameter->getDefaultValue();
            for (const auto& [name, value] : { std::pair<const char*, float> { "min", 0.0f }, { "default", fallback }, { "max", 1.0f } })
            {
                const auto old = parameter->getValue();
                parameter->setValueNotifyingHost (value);
                steps->setProperty (name, writeSprite (*this, "ref-" + entry.key + "-" + name + ".png", shootComponent (*entry.knob)));
                parameter->setValueNotifyingHost (old);
            }
        }
        result->setProperty (entry.key, steps);
    }

    for (auto* column : { &editor.inColumnView(), &editor.outColumnView() })
    {
        const bool in = column == &editor.inColumnView();
        const auto level = column->shownDb(), peak = column->peakLineDb();
        auto* steps = new juce::DynamicObject();
        for (const auto& [name, db] : { std::pair<const char*, float> { "floor", -90.0f }, { "-12", -12.0f }, { "0", 0.0f } })
        {
            column->showLevels (db, db);
            const auto file = juce::String (in ? "ref-in-column-" : "ref-out-column-") + juce::String (name).replace ("-", "minus") + ".png";
            steps->setProperty (name, writeSprite (*this, file, shootComponent (*column)));
        }
        column->showLevels (level, peak);
        result->setProperty (in ? "inColumn" : "outColumn", steps);
    }

    auto* curve = new juce::DynamicObject();
    for (const auto& [name, value] : { std::pair<const char*, float> { "min", 0.0f }, { "mid", 0.5f }, { "max", 1.0f } })
    {
        std::vector<std::pair<juce::RangedAudioParameter*, float>> kept;
        for (const auto& band : eq.bands)
            if (auto* parameter = processor.parameter (band.paramId))
            {
                kept.emplace_back (parameter, parameter->getValue());
                parameter->setValueNotifyingHost (value);
            }
        curve->setProperty (name, writeSprite (*this, juce::String ("ref-eq-curve-") + name + ".png", shootComponent (eq.curve)));
        for (const auto& [parameter, old] : kept)
            parameter->setValueNotifyingHost (old);
    }
    result->setProperty ("eqCurve", curve);
    return result;
}
} // namespace kestruneamp
