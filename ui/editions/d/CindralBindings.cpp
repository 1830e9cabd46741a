// Edition D's ties between its controls and the processor: the travel and switch bindings, the
// readouts' texts, the amp's stepped switches, the menus, the cabinet chooser, the push-button
// painter and the scene's ear.
#include "CindralEditor.h"

#include "CindralFace.h"

#include "cabir/Cabinets.h"
#include "cabir/DrawnCabinetLabel.h"
#include "cabir/State.h"
#include "channels/CabinetSlots.h"
#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "face/FaceDrawing.h"
#include "face/Lettering.h"
#include "kit/BlockMenu.h"
#include "processor/AmpProcessor.h"
#include "processor/DeviceTexts.h"
#include "processor/Lineup.h"
#include "processor/ParameterDefaults.h"

#include <cmath>

namespace kestruneamp::cindral
{
namespace
{
// Replaces a readout's text, repainting it only when the text changed.
void showText (Readout& readout, const juce::String& text)
{
    if (readout.text == text)
        return;
    readout.text = text;
    readout.repaint();
}

// A parameter's value in its own units; 0 without the parameter.
float currentValue (const AmpProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.parameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

// The frequency a selector section gives at a value: its position n × value (n its step count),
// looked up by name; 0 when the section names none.
double sweepHz (const wendmark::rigplayer::Section& section, float value)
{
    const auto position = juce::roundToInt (section.sweep * juce::jlimit (0.0f, 1.0f, value));
    double hz = 0.0, q = 0.0;
    return section.sweepAt (std::to_string (position), hz, q) ? hz : 0.0;
}
} // namespace

//==============================================================================
juce::String hzText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 1) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::String signedDbText (double db)
{
    const double shown = std::abs (db) <= 0.04 ? 0.0 : db;
    return (shown > 0.04 ? "+" : "") + juce::String (shown, 1) + " dB";
}

juce::String percentText (double share)
{
    return juce::String (juce::roundToInt (share * 100.0)) + "%";
}

juce::String wholeDbText (double db)
{
    return juce::String (juce::roundToInt (db)) + " dB";
}

float midTravelOf (float hz)
{
    if (hz < 200.0f)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, std::log (std::min (hz, 3000.0f) / 200.0f) / std::log (15.0f));
}

float midHzAt (float travel)
{
    return 200.0f * std::pow (15.0f, travel);
}

//==============================================================================
void CindralEditor::bindUltraSwitch (SlideSwitch& slide, int index)
{
    const int channel = channels::currentChannel (processor, *channels.lineup);
    const auto id = channels.switchParameter (channel, index);
    wendmark::rigplayer::Section control;
    if (id.isEmpty() || processor.parameter (id) == nullptr || ! channels.switchControl (channel, index, control))
    {
        slide.setVisible (false);
        return;
    }
    hoverHint (slide, describeToneSwitch (juce::String (control.name), control.positions));
    const int steps = control.positions.size() < 3 ? 1 : static_cast<int> (control.positions.size()) - 1;
    auto* attachment = attachParameter (id.toRawUTF8(), [&slide, steps] (float v) {
        const int position = juce::jlimit (0, slide.positions - 1, juce::roundToInt (static_cast<float> (steps) * v));
        if (position == slide.position)
            return;
        slide.position = position;
        slide.repaint();
    });
    slide.onChange = [attachment, steps] (int i) { attachment->setValueAsCompleteGesture (static_cast<float> (i) / static_cast<float> (steps)); };
    attachment->sendInitialUpdate();
}

//==============================================================================
// The bindings in their order: readouts, knob, faders with their captions and menus.
void CindralEditor::bindAll()
{
    auto& drive = *readouts[0];
    auto& comp = *readouts[1];
    auto& blend = *readouts[2];
    auto& mid = *readouts[3];
    auto& inTrim = *readouts[4];
    auto& outTrim = *readouts[5];
    auto& octave = *readouts[6];
    auto& envelope = *readouts[7];
    auto& chorus = *readouts[8];

    if (auto* gain = processor.parameter ("preamp_gain"))
        attachParameter ("preamp_gain", [&drive, gain] (float v) {
            showText (drive, juce::String (gain->convertTo0to1 (v) * 10.0f, 1));
        })->sendInitialUpdate();

    const int channel = channels::currentChannel (processor, *channels.lineup);
    const auto knobs = channels.knobControls (channel);
    const float toneXs[] { 645.5f, 753.1f, 860.5f };
    for (int k = 0; k < 3; ++k)
    {
        auto& tone = addReadout ({ toneXs[k] - 50.0f, 809.0f }, { 100.0f, 26.0f });
        const auto id = channels.toneParameter (channel, k);
        auto* parameter = id.isEmpty() ? nullptr : processor.parameter (id);
        if (parameter == nullptr)
            continue;
        std::optional<wendmark::rigplayer::Section> control;
        if (static_cast<size_t> (k) < knobs.size())
            control = knobs[static_cast<size_t> (k)];
        attachParameter (id.toRawUTF8(), [&tone, parameter, control] (float v) {
            if (! control)
            {
                showText (tone, signedDbText (v));
                return;
            }
            const double o = control->offsetFromReference (parameter->convertTo0to1 (v));
            double d = 0.0;
            if (! control->sections.empty())
            {
                const auto& range = control->sections.front().range_db;
                d = o < 0.0 ? -o * range[0] : o * range[1];
            }
            showText (tone, signedDbText (d));
        })->sendInitialUpdate();
    }

    for (auto [id, readout] : { std::pair<const char*, Readout*> { "in_trim", &inTrim }, std::pair<const char*, Readout*> { "out_trim", &outTrim } })
        if (processor.parameter (id) != nullptr)
            attachParameter (id, [readout] (float v) { showText (*readout, signedDbText (v)); })->sendInitialUpdate();

    const auto same = [] (float v) { return v; };
    bindTravel (
        compKnob, "comp_threshold", [] (float v) { return v / -48.0f; }, [] (float t) { return t * -48.0f; },
        [&comp] (float v) { showText (comp, wholeDbText (v)); });
    bindTravel (blendFader, "amp_blend_wet", same, same, [&blend] (float v) { showText (blend, percentText (v)); });
    blendFader.onPopup = [this] {
        bass::Menu menu;
        menu.menu.addSectionHeader ("BLEND CROSSOVER");
        bass::addSteps (menu, menu.menu, processor.parameters(), "amp_blend_hz", { 80.0f, 100.0f, 120.0f, 150.0f, 180.0f, 200.0f, 250.0f },
                        bass::formatHz, true, nullptr);
        bass::show (std::move (menu), &blendFader);
    };
    bindTravel (
        diCabFader, "cab_mix", [] (float v) { return v / 100.0f; }, [] (float t) { return t * 100.0f; }, nullptr);

    const std::tuple<face::ColumnFader*, const char*, Readout*, const char*> effects[] {
        { &octaveFader, "octave", &octave, "OCTAVE" },
        { &envelopeFader, "filter", &envelope, "ENVELOPE" },
        { &chorusFader, "chorus", &chorus, "CHORUS" },
    };
    for (const auto& [fader, id, readout, caption] : effects)
    {
        bindTravel (*fader, id, same, same, [readout = readout] (float v) { showText (*readout, percentText (v)); });
        sayLeverAs (*fader, caption, [this, id = id] { return percentText (currentValue (processor, id)); });
    }

    wendmark::rigplayer::Section fixed;
    if (channels.fixedControl (channel, fixed))
    {
        const auto id = channels.fixedControlParameter (channel);
        bindTravel (midFreqFader, id.toRawUTF8(), same, same, [&mid, fixed] (float v) { showText (mid, hzText (sweepHz (fixed, v))); });
        sayLeverAs (midFreqFader, "FREQ", [this, id, fixed] { return hzText (sweepHz (fixed, currentValue (processor, id))); });
    }
    else
    {
        const auto id = params::eqBandHzId (0);
        bindTravel (midFreqFader, id.toRawUTF8(), midTravelOf, midHzAt,
                    [&mid] (float v) { showText (mid, hzText (juce::jlimit (200.0f, 3000.0f, v))); });
        sayLeverAs (midFreqFader, "FREQ", [this, id] { return hzText (currentValue (processor, id)); });
    }
}

//==============================================================================
juce::String CindralEditor::slotCaption (int slot) const
{
    const auto& slots = channels.lineup->cabinetSlots;
    if (slot < 0 || static_cast<size_t> (slot) >= slots.size())
        return {};
    juce::String caption;
    if (const auto& name = slots[static_cast<size_t> (slot)].catalogName)
        if (const auto found = channels::findCabinet (*name))
        {
            const auto& list = device::Cabinets::featured (found->kind);
            if (found->index >= 0 && static_cast<size_t> (found->index) < list.size())
                caption = list[static_cast<size_t> (found->index)].name;
        }
    if (caption.isEmpty())
    {
        const auto parsed = cabir::State::fromText (channels.cabinetText (slot).toRawUTF8());
        caption = drawnCabinetLabel (parsed.state);
    }
    return caption;
}

juce::String CindralEditor::cabinetCaption() const
{
    if (pendingCabinet >= 0)
        return slotCaption (pendingCabinet);
    if (! channels.isCabOn())
        return "OFF";
    const auto inUse = cabir::State::fromText (channels.drawnCabinetText().toRawUTF8());
    const int slot = channels.currentCabinet();
    const auto ofSlot = cabir::State::fromText (channels.cabinetText (slot).toRawUTF8());
    if (inUse.ok && ofSlot.ok && inUse.state == ofSlot.state)
        return slotCaption (slot);
    return drawnCabinetLabel (inUse.state);
}

//==============================================================================
void CindralEditor::paintKey (int index, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& workspace = processor.workspace();
    const auto& history = workspace.history (workspace.activeSlot());
    const bool history0 = index == 0 || index == 1;
    const bool enabled = index == 0 ? ! history.undoSteps.empty() : index == 1 ? ! history.redoSteps.empty()
                                                                               : true;
    const face::PushButton* key = index == 0   ? undoKey.get()
                                  : index == 1 ? redoKey.get()
                                               : registerKeys[static_cast<size_t> (index - 2)].get();
    const bool on = ! history0 && key != nullptr && key->on;
    const bool held = history0 && key != nullptr && key->pressed;
    const auto accent = juce::Colour (0xFFFF8A3Du);

    const auto body = area.reduced (1.5f).withWidth (std::max (0.0f, area.getWidth() - 3.0f)).withHeight (std::max (0.0f, area.getHeight() - 3.0f));
    auto fill = juce::Colour (0xFF22222Eu);
    if (held)
        fill = juce::Colour::fromRGBA (static_cast<juce::uint8> (fill.getRed() * 20 / 27), static_cast<juce::uint8> (fill.getGreen() * 20 / 27),
                                       static_cast<juce::uint8> (fill.getBlue() * 20 / 27), fill.getAlpha());
    g.setColour (fill);
    g.fillRoundedRectangle (body, 6.0f);

    const auto outline = (on || held) ? accent : juce::Colour (0xFF8B6CFFu).withAlpha (enabled ? 1.0f : 0.45f);
    g.setColour (outline);
    g.drawRoundedRectangle (body, 6.0f, 1.4f);

    const auto textColour = on ? accent : juce::Colour (enabled ? 0xEBF2EFF8u : 0x59F2EFF8u);
    const auto textBox = body.translated (0.0f, held ? 1.0f : 0.0f);
    const auto label = key != nullptr ? key->label : juce::String();
    face::drawEngraved (faceInk(), g, label, textColour, textBox.getPosition(), { textBox.getWidth(), textBox.getHeight() },
                        face::textHeight13, 0.0f);

    if (enabled && key != nullptr && key->isMouseOver())
    {
        juce::Path halo;
        halo.addRoundedRectangle (body.expanded (1.0f), 7.0f);
        face::strokeOutline (g, halo, accentGlow());
    }
}

//==============================================================================
worlds::Ear::Heard CindralEditor::hear() const
{
    auto& meters = processor.renderChain().published().meters;
    const float peak = meters.sceneInputPeak.exchange (-1.0f);
    const float light = meters.sceneInputOnset.exchange (-1.0f);
    return worlds::Ear::fromReadings (peak, light, meters.inputLevelDb.load (std::memory_order_relaxed));
}
} // namespace kestruneamp::cindral
