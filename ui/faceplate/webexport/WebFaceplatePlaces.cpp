// The "places" member of the faceplate export: where each block and live part sits, which
// parameter it moves and which pictures show it, with the poster patches noted on the way.
#include "WebFaceplate.h"

#include "chrome/Footer.h"
#include "chrome/TwoLineBrand.h"
#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "tables/FactoryIrs.h"

namespace kestruneamp
{
namespace
{
void withParam (juce::var& record, const juce::String& id)
{
    record.getDynamicObject()->setProperty ("param", id);
}

template <typename Type>
Type* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
    return nullptr;
}
} // namespace

std::vector<int> WebFaceplate::irStateValues (int titleCount)
{
    std::vector<int> values;
    for (int v = 21; v < titleCount && v <= 30; ++v)
        values.push_back (v);
    return values;
}

juce::Rectangle<float> WebFaceplate::liveArea (juce::Rectangle<float> box, juce::Component& fallback) const
{
    const auto snapped = snapOutward (box);
    const auto area = snapped.getWidth() > 0.0f && snapped.getHeight() > 0.0f ? snapped
                                                                              : fallback.getLocalBounds().toFloat();
    return area + rootPosition (fallback);
}

juce::var WebFaceplate::pictureAt (const juce::String& id, float plain, juce::Component& view, const juce::String& fileName)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return {};
    const auto old = parameter->getValue();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    const auto path = writeSprite (*this, fileName, shootComponent (view));
    parameter->setValueNotifyingHost (old);
    return path;
}

juce::var WebFaceplate::ampPlace()
{
    auto& amp = editor.faceplateView().ampPanel();
    const auto prefix = amp.pictureId().toString().dropLastCharacters (4);
    auto* block = new juce::DynamicObject();
    block->setProperty ("block", rectJson (rootRect (amp)));

    auto& selector = amp.deviceSelectorView();
    auto device = rectJson (rootRect (selector));
    auto* deviceLive = new juce::DynamicObject();
    deviceLive->setProperty ("at", rectJson (liveArea (widened (boundsInParent (selector), 6.0f, 0.0f), amp)));
    device.getDynamicObject()->setProperty ("live", deviceLive);
    block->setProperty ("device", device);
    liveList.push_back (&selector);

    if (auto* lever = amp.lever())
    {
        const auto& devices = processor.capturedBlock().devices();
        const auto* item = findMenuItem (amp.menuTree(), currentDeviceIndex (processor));
        auto row = rectJson (rootRect (*lever));
        juce::Array<juce::var> keys;
        for (size_t i = 0; i < lever->slots.size(); ++i)
        {
            auto key = rectJson (liveArea (widened (lever->slots[i], 1.0f, 1.0f), *lever));
            auto* k = key.getDynamicObject();
            const auto index = static_cast<int> (i);
            k->setProperty ("key", index < lever->names.size() ? lever->names[index] : juce::String());
            if (item != nullptr && index < item->devices.size() && juce::isPositiveAndBelow (item->devices[index], devices.size()))
            {
                const auto pack = channelKey (devices.getReference (item->devices[index]));
                k->setProperty ("pack", pack);
                k->setProperty ("lit", "sprites/key-" + slug (pack) + "-lit.png");
                k->setProperty ("unlit", "sprites/key-" + slug (pack) + "-unlit.png");
                k->setProperty ("opens", index == lever->selected ? "lit" : "unlit");
            }
            keys.add (key);
        }
        row.getDynamicObject()->setProperty ("keys", keys);
        row.getDynamicObject()->setProperty ("live", true);
        block->setProperty ("channelRow", row);
        liveList.push_back (lever);
    }

    const auto gain = knobPlace (amp.gainKnobView(), "preamp_gain", "gain");
    block->setProperty ("gain", gain);
    block->setProperty ("gainKnob", gain["knob"]);
    auto smooth = rectJson (rootRect (amp.smoothTagView()));
    withParam (smooth, prefix + "_smooth");
    block->setProperty ("smooth", smooth);

    auto& picture = amp.scope (0);
    const auto pictureBox = rootRect (picture);
    block->setProperty ("picture", rectJson (pictureBox));
    const auto band = picture.getLocalBounds().toFloat().reduced (6.0f);
    block->setProperty ("shapeBand", rectJson (band.getWidth() > 0.0f && band.getHeight() > 0.0f
                                                   ? band + rootPosition (picture)
                                                   : pictureBox));

    auto& eq = amp.eqSection();
    juce::Array<juce::var> tones;
    for (size_t i = 0; i < eq.bands.size() && i < eq.knobs.size(); ++i)
    {
        const auto& toneBand = eq.bands[i];
        auto tone = knobPlace (*eq.knobs[i], toneBand.paramId, slug (toneBand.name));
        tone.getDynamicObject()->setProperty ("name", toneBand.name.toUpperCase());
        tone.getDynamicObject()->setProperty ("marker", colourJson (toneBand.colour));
        tone.getDynamicObject()->setProperty ("anchorHz", toneBand.markerHz);
        tones.add (tone);
    }
    block->setProperty ("tones", tones);

    const auto curveBox = rootRect (eq.curve);
    auto curve = rectJson (curveBox);
    auto* axis = new juce::DynamicObject();
    axis->setProperty ("minHz", 20.0);
    axis->setProperty ("maxHz", 20000.0);
    axis->setProperty ("x", "log: minHz at the box's left edge, maxHz at its right");
    axis->setProperty ("rangeDb", 15.0);
    axis->setProperty ("insetY", 6.0);
    curve.getDynamicObject()->setProperty ("axis", axis);
    auto* curveLive = new juce::DynamicObject();
    curveLive->setProperty ("at", rectJson (curveBox));
    curveLive->setProperty ("opens", writeSprite (*this, "open-eq-curve.png", shootComponent (eq.curve)));
    curve.getDynamicObject()->setProperty ("live", curveLive);
    block->setProperty ("eqCurve", curve);
    liveList.push_back (&eq.curve);

    block->setProperty ("loudnessTag", rectJson (loudnessTag (amp) + rootPosition (amp)));
    return block;
}

juce::Rectangle<float> WebFaceplate::loudnessTag (CapturedBlockPanel& amp)
{
    const auto width = amp.getWidth() - (amp.isPowerSwitchShown() ? (amp.BlockFrame::switchWidth / 2) * 2 : 0);
    const auto title = amp.showTitle ? amp.titleBounds().getRight() : 18;
    const auto free = std::max (width - 18 - title - 18, 0);
    const auto left = (title + width - 18) / 2 - free / 2;
    const auto header = amp.deviceSelectorView().getBounds();
    const auto from = header.getRight() + 6;
    const auto span = std::max (left + free - from, 0);
    if (span > 0 && amp.barHeight > 0)
        return juce::Rectangle<int> (from, 1, span, amp.barHeight).toFloat();
    return amp.getLocalBounds().toFloat();
}

juce::var WebFaceplate::places()
{
    auto& faceplate = editor.faceplateView();
    auto& amp = faceplate.ampPanel();
    auto* result = new juce::DynamicObject();
    result->setProperty ("amp", ampPlace());
    auto& eq = amp.eqSection();
    notePatch ("smooth", amp.smoothTagView());
    notePatch ("eqHpf", eq.hpfSwitch);
    notePatch ("eqLpf", eq.lpfSwitch);
    notePatch ("eqHpfLabel", eq.hpfLabel);
    notePatch ("eqLpfLabel", eq.lpfLabel);
    notePatch ("eqHpfSlope", eq.hpfSlope);
    notePatch ("eqLpfSlope", eq.lpfSlope);
    notePatch ("pictureGlyph", amp.expandTagView());
    notePatch ("pictureGlyph", amp.pageTagView());
    notePatch ("pictureGlyph", amp.halfTagView());

    // Delay: the comb view pictured at five mixes.
    auto& delay = faceplate.delayBlock();
    auto* delayPlace = new juce::DynamicObject();
    delayPlace->setProperty ("block", rectJson (rootRect (delay)));
    delayPlace->setProperty ("time", rectJson (rootRect (delay.selector)));
    delayPlace->setProperty ("field", rectJson (rootRect (delay.timeField)));
    delayPlace->setProperty ("mix", knobPlace (delay.mix, "delay_mix", "delay-mix"));
    const auto bare = [this] (juce::Component& c, const juce::String& id) {
        auto record = rectJson (rootRect (c));
        withParam (record, id);
        return record;
    };
    delayPlace->setProperty ("repeats", bare (delay.reps, "delay_repeats"));
    delayPlace->setProperty ("dark", bare (delay.dark, "delay_dark"));
    delayPlace->setProperty ("offset", bare (delay.offset, "delay_offset"));
    auto comb = rectJson (rootRect (delay.comb));
    auto* byMix = new juce::DynamicObject();
    for (const int m : { 0, 25, 50, 75, 100 })
    {
        const auto path = pictureAt ("delay_mix", static_cast<float> (m), delay.comb, "delay-comb-" + juce::String (m) + ".png");
        if (! path.isVoid())
            byMix->setProperty (juce::String (m), path);
    }
    comb.getDynamicObject()->setProperty ("byMix", byMix);
    delayPlace->setProperty ("comb", comb);
    result->setProperty ("delay", delayPlace);
    notePatch ("delayTime", delay.selector);
    notePatch ("delayField", delay.timeField);
    notePatch ("delayRepeats", delay.reps);
    notePatch ("delayDark", delay.dark);
    notePatch ("delayOffset", delay.offset);

    // Reverb: the spectrum view pictured per room.
    auto& reverb = faceplate.reverbBlock();
    auto* reverbPlace = new juce::DynamicObject();
    reverbPlace->setProperty ("block", rectJson (rootRect (reverb)));
    juce::StringArray rooms;
    std::vector<int> roomValues;
    if (auto* type = processor.parameter ("reverb_type"))
        for (int i = 0; i <= juce::roundToInt (type->getNormalisableRange().end); ++i)
            roomValues.push_back (i);
    reverbPlace->setProperty ("character", statesPlace (reverb, reverb.selector, "reverb_type", "room", roomValues, rooms));
    reverbPlace->setProperty ("mix", knobPlace (reverb.mix, "reverb_mix", "reverb-mix"));
    reverbPlace->setProperty ("decay", bare (reverb.decay, "reverb_decay"));
    reverbPlace->setProperty ("pre", bare (reverb.pre, "reverb_predelay"));
    auto spectra = rectJson (rootRect (reverb.picture));
    auto* byRoom = new juce::DynamicObject();
    for (const auto i : roomValues)
    {
        const auto text = i < rooms.size() ? rooms[i] : juce::String();
        const auto path = pictureAt ("reverb_type", static_cast<float> (i), reverb.picture,
                                     "reverb-picture-" + slug (text) + ".png");
        if (! path.isVoid())
            byRoom->setProperty (text, path);
    }
    spectra.getDynamicObject()->setProperty ("byRoom", byRoom);
    reverbPlace->setProperty ("picture", spectra);
    result->setProperty ("reverb", reverbPlace);
    notePatch ("reverbDecay", reverb.decay);
    notePatch ("reverbPre", reverb.pre);

    result->setProperty ("cab", cabPlace (irStateValues (static_cast<int> (choices::factoryIrs.size()))));
    notePatch ("cabTrim", faceplate.cabinetBlock().trimCaption());

    result->setProperty ("inColumn", columnPlace (editor.inColumnView(), "in-column"));
    result->setProperty ("outColumn", columnPlace (editor.outColumnView(), "out-column"));

    auto& tuner = editor.tunerStripView();
    auto tunerPlace = rectJson (rootRect (tuner));
    auto* tunerLive = new juce::DynamicObject();
    tunerLive->setProperty ("at", rectJson (rootRect (tuner)));
    tunerLive->setProperty ("opens", writeSprite (*this, "open-tuner.png", shootComponent (tuner)));
    tunerPlace.getDynamicObject()->setProperty ("live", tunerLive);
    result->setProperty ("tuner", tunerPlace);
    liveList.push_back (&tuner);

    auto& chrome = editor.topBar();
    auto& plate = chrome.brand;
    const auto plateHeight = static_cast<float> (plate.getHeight());
    const auto side = plateHeight - 4.0f;
    const auto emblem = side > 0.0f ? juce::Rectangle<float> (4.0f, 2.0f, side, side) : plate.getLocalBounds().toFloat();
    result->setProperty ("emblem", rectJson (emblem + rootPosition (plate)));
    result->setProperty ("chrome", rectJson (rootRect (chrome)));
    result->setProperty ("layoutStrip", rectJson (rootRect (editor.layoutStrip())));
    auto* footer = childOfType<Footer> (editor);
    result->setProperty ("footer", footer != nullptr ? rectJson (rootRect (*footer)) : juce::var());

    notePatch ("brand", plate, { plateHeight, 0.0f, std::max (static_cast<float> (plate.getWidth()) - plateHeight, 0.0f), plateHeight });
    notePatch ("undo", chrome.undoButton);
    notePatch ("redo", chrome.redoButton);
    for (auto& slot : chrome.registers)
        notePatch ("register", *slot);
    notePatch ("preset", chrome.presetCell);
    notePatch ("fullScreen", chrome.fullScreenButton);
    notePatch ("setup", chrome.settingsButton);
    notePatch ("layoutStrip", editor.layoutStrip());
    if (footer != nullptr)
        notePatch ("footer", *footer);
    return result;
}

juce::var WebFaceplate::cabPlace (const std::vector<int>& irValues)
{
    auto& cabinet = editor.faceplateView().cabinetBlock();
    auto* place = new juce::DynamicObject();
    place->setProperty ("block", rectJson (rootRect (cabinet)));
    juce::StringArray titles;
    place->setProperty ("ir", statesPlace (cabinet, cabinet.selector(), "cab_ir", "ir", irValues, titles));
    place->setProperty ("hpf", switchPlace (cabinet.filterSwitch (0), "cab_hpf_on", "orange"));
    place->setProperty ("lpf", switchPlace (cabinet.filterSwitch (1), "cab_lpf_on", "violet"));
    place->setProperty ("trim", rectJson (rootRect (cabinet.trimCaption())));

    auto& wave = cabinet.wave();
    auto picture = rectJson (rootRect (wave));
    auto* byIr = new juce::DynamicObject();
    for (size_t position = 0; position < irValues.size(); ++position)
    {
        auto* ir = processor.parameter ("cab_ir");
        if (ir == nullptr)
            continue;
        const auto text = static_cast<int> (position) < titles.size() ? titles[static_cast<int> (position)] : juce::String();
        const auto oldIr = ir->getValue();
        ir->setValueNotifyingHost (ir->convertTo0to1 (static_cast<float> (irValues[position])));
        auto* cuts = new juce::DynamicObject();
        struct Cut
        {
            const char* name;
            float hpf, lpf;
        };
        for (const auto& cut : { Cut { "none", 0, 0 }, Cut { "hpf", 1, 0 }, Cut { "lpf", 0, 1 }, Cut { "both", 1, 1 } })
        {
            auto* hpf = processor.parameter ("cab_hpf_on");
            if (hpf == nullptr)
                continue;
            const auto oldHpf = hpf->getValue();
            hpf->setValueNotifyingHost (cut.hpf);
            auto* lpf = processor.parameter ("cab_lpf_on");
            if (lpf == nullptr)
            {
                hpf->setValueNotifyingHost (oldHpf);
                continue;
            }
            const auto oldLpf = lpf->getValue();
            lpf->setValueNotifyingHost (cut.lpf);
            cuts->setProperty (cut.name, writeSprite (*this, "cab-picture-" + slug (text) + "-" + cut.name + ".png",
                                                      shootComponent (wave)));
            lpf->setValueNotifyingHost (oldLpf);
            hpf->setValueNotifyingHost (oldHpf);
        }
        byIr->setProperty (text, cuts);
        ir->setValueNotifyingHost (oldIr);
    }
    picture.getDynamicObject()->setProperty ("byIr", byIr);
    place->setProperty ("picture", picture);
    return place;
}
} // namespace kestruneamp
