// Edition C's editor ties its face to the processor: the columns and readouts, the lever with the
// park binding, the filter switches, the cabinet chooser, the push buttons' look, the learn glass,
// the picture's queries, the blend readout and the scene's inputs.
#include "editions/c/FathomelEditor.h"

#include "cabir/DrawnCabinetLabel.h"
#include "cabir/Cabinets.h"
#include "cabir/State.h"
#include "channels/CabinetSlots.h"
#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "editions/c/Artwork.h"
#include "face/FaceDrawing.h"
#include "face/Lettering.h"
#include "kit/BlockMenu.h"
#include "kit/EvenRounding.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "tables/Choices.h"

#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
juce::String percentText (float value)
{
    return juce::String (roundHalfEven (static_cast<double> (value) * 100.0)) + "%";
}

juce::String wholeDecibels (float value)
{
    return juce::String (roundHalfEven (static_cast<double> (value))) + " dB";
}

void setText (cindral::Readout* readout, const juce::String& text)
{
    if (readout != nullptr && readout->text != text)
    {
        readout->text = text;
        readout->repaint();
    }
}

// Sets the parameter behind an attachment as one complete gesture.
void wholeGesture (juce::ParameterAttachment& attachment, float value)
{
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (value);
    attachment.endGesture();
}
} // namespace

void FathomelEditor::bindControls()
{
    const auto* gain = processor.parameter ("preamp_gain");
    auto* driveReadout = readouts[0].get();
    if (auto* a = attachParameter ("preamp_gain", [driveReadout, gain] (float v) {
            setText (driveReadout, juce::String (gain->convertTo0to1 (v) * 10.0f, 1));
        }))
        a->sendInitialUpdate();

    for (size_t k = 0; k < toneReadouts.size(); ++k)
        toneReadouts[k] = addReadout (true, { 644.0f + 90.0f * static_cast<float> (k), 888.0f }, { 100.0f, 26.0f });
    juce::StringArray toneIdsSeen;
    const auto& lineup = *channels.lineup;
    for (int c = 0; c < static_cast<int> (lineup.channels.size()); ++c)
        for (int k = 0; k < 6; ++k)
        {
            const auto id = channels.toneParameter (c, k);
            if (id.isEmpty() || toneIdsSeen.contains (id) || processor.parameter (id) == nullptr)
                continue;
            toneIdsSeen.add (id);
            attachParameter (id.toRawUTF8(), [this] (float) { refreshToneReadouts(); });
        }
    refreshToneReadouts();

    auto* compReadout = addReadout (true, { compSlot.getCentreX() - 42.0f, 888.0f }, { 84.0f, 26.0f });
    bindTravel (
        compFader, "comp_threshold", [] (float v) { return v / -48.0f; }, [] (float t) { return t * -48.0f; },
        [compReadout] (float v) { setText (compReadout, wholeDecibels (v)); });
    sayLeverAs (compFader, "COMP", [this] { return wholeDecibels (parameterValue ("comp_threshold")); });

    for (const auto& [id, readout] : { std::pair { "in_trim", readouts[2].get() }, std::pair { "out_trim", readouts[3].get() } })
        if (auto* a = attachParameter (id, [readout] (float v) { setText (readout, decibelText (v)); }))
            a->sendInitialUpdate();

    bindTravel (
        blendFader, "amp_blend_wet", [] (float v) { return v; }, [] (float t) { return t; }, [this] (float v) { showBlend (v); });
    sayLeverAs (blendFader, "BLEND", [this] { return percentText (parameterValue ("amp_blend_wet")); });
    blendFader.onPopup = [this] {
        bass::Menu menu;
        menu.menu.addSectionHeader ("BLEND CROSSOVER");
        bass::addSteps (
            menu, menu.menu, processor.parameters(), "amp_blend_hz", { 80.0f, 100.0f, 120.0f, 150.0f, 180.0f, 200.0f, 250.0f },
            [] (float hz) { return bass::formatHz (hz); }, true, nullptr);
        bass::show (std::move (menu), &blendFader);
    };

    struct Effect
    {
        face::ColumnFader& fader;
        const char* id;
        float scale;
        cindral::Readout* readout;
        const char* caption;
    };
    for (const auto& e : { Effect { octaveFader, "octave", 1.0f, readouts[4].get(), "OCTAVE" },
                           Effect { chorusFader, "chorus", 1.0f, readouts[5].get(), "CHORUS" },
                           Effect { reverbFader, "reverb_mix", 100.0f, readouts[6].get(), "REVERB" } })
    {
        const float s = e.scale;
        auto* readout = e.readout;
        bindTravel (
            e.fader, e.id, [s] (float v) { return v / s; }, [s] (float t) { return t * s; },
            [readout, s] (float v) { setText (readout, percentText (v / s)); });
        sayLeverAs (e.fader, e.caption, [this, id = juce::String (e.id), s] { return percentText (parameterValue (id) / s); });
    }

    // The lever.
    face.addAndMakeVisible (channelLever);
    nameTag.toFront (false);
    channelLever.setBounds (face::roundedBounds (leverArea));
    channelLever.labelWidth = 39.0f;
    channelLever.height = letterHeight;
    channelLever.glowColour = juce::Colour (accentGlow);
    channelLever.onPlace = [this] (int place) { leverPlaced (place); };
    channelLever.onRelease = [this] { refreshChannel(); };
    channelLever.setComponentID ("lever");

    // The filter switches.
    placeSwitch (lowCutSwitch, lowCutSlot);
    placeSwitch (highCutSwitch, highCutSlot);
    hoverHint (lowCutSwitch, choices::bassHpfHelp);
    hoverHint (highCutSwitch, choices::bassLpfHelp);
    bindFilterSwitches (lowCutSwitch, highCutSwitch);
    lowCutSwitch.setComponentID ("lowCut");
    highCutSwitch.setComponentID ("highCut");

    // The cabinet chooser: a preview while the list is dragged, the choice on release.
    cabinetScreen.nameSource = [this] { return cabinetCaption(); };
    bindCabinetChooser (cabinetScreen, pendingCabinet);
    cabinetScreen.gearHover = juce::Colour (accentGlow);
    cabinetScreen.fader.glowColour = juce::Colour (accentGlow);
    face.addAndMakeVisible (cabinetScreen);
    nameTag.toFront (false);
    cabinetScreen.setBounds (face::roundedBounds (cabinetArea.reduced (12.0f, 0.0f)));
    cabinetScreen.setComponentID ("cabinet");
    cabinetScreen.caption = addReadout (false, cabinetArea.getPosition().translated (0.0f, -23.5f), { 244.0f, 20.0f });
    cabinetScreen.refreshCaption();

    // The learn glass hides the tuner while it shows.
    face.addAndMakeVisible (learnGlass);
    nameTag.toFront (false);
    learnGlass.setBounds (face::roundedBounds (learnGlassArea));
    learnGlass.inset = { 10.0f, 4.0f };
    learnGlass.onShown = [this] (bool shown) {
        const float alpha = shown ? 0.0f : 1.0f;
        if (tunerFace.getAlpha() != alpha)
            tunerFace.setAlpha (alpha);
    };
}

void FathomelEditor::parkChanged (float value)
{
    parked = value > 0.5f;
    windscreen->parked.exchange (parked);
    const int target = parked ? 0 : channels::currentChannel (processor, *channels.lineup) + 1;
    if (! channelLever.dragging && target != channelLever.place)
        channelLever.springTo (juce::jlimit (0, std::max (channelLever.places - 1, 0), target));
    channelLever.repaint();
}

void FathomelEditor::leverPlaced (int place)
{
    if (place == 0)
    {
        wholeGesture (parkAttachment, 1.0f);
        return;
    }
    if (parked)
        wholeGesture (parkAttachment, 0.0f);
    selectChannel (place - 1);
}

juce::String FathomelEditor::slotCaption (int slot) const
{
    const auto& slots = channels.lineup->cabinetSlots;
    if (slot >= 0 && static_cast<size_t> (slot) < slots.size())
        if (const auto& name = slots[static_cast<size_t> (slot)].catalogName)
            if (const auto found = channels::findCabinet (*name))
            {
                const auto& list = device::Cabinets::featured (found->kind);
                if (found->index >= 0 && static_cast<size_t> (found->index) < list.size() && list[static_cast<size_t> (found->index)].name.isNotEmpty())
                    return list[static_cast<size_t> (found->index)].name;
            }
    return drawnCabinetLabel (cabir::State::fromText (channels.cabinetText (slot).toRawUTF8()).state);
}

juce::String FathomelEditor::cabinetCaption()
{
    juce::String name;
    if (pendingCabinet >= 0)
        name = slotCaption (pendingCabinet);
    else if (channels.isCabOn())
    {
        const auto current = channels.drawnCabinetText();
        const auto playing = cabir::State::fromText (current.isNotEmpty() ? current.toRawUTF8() : nullptr);
        const int slot = channels.currentCabinet();
        const auto own = cabir::State::fromText (channels.cabinetText (slot).toRawUTF8());
        name = playing.ok && own.ok && playing.state == own.state ? slotCaption (slot) : drawnCabinetLabel (playing.state);
    }
    else
        name = "OFF";
    return captionOf (name);
}

juce::String FathomelEditor::captionOf (juce::String name)
{
    const int colon = name.indexOf (": ");
    if (colon > 0 && name.substring (0, colon).containsOnly ("0123456789"))
        name = name.substring (colon + 2);
    return "CAB: " + name;
}

void FathomelEditor::showBlend (float value)
{
    float v = value;
    const auto& lineup = *channels.lineup;
    const int c = channels::currentChannel (processor, lineup);
    if (c >= 0 && static_cast<size_t> (c) < lineup.channels.size())
    {
        const auto& channel = lineup.channels[static_cast<size_t> (c)];
        if (channel.blend.has_value() && channel.blendOnSelect)
            v = *channel.blend;
    }
    const float level = juce::jlimit (0.0f, 1.0f, v);
    if (std::abs (level - blendFader.value) >= 1.0e-6f)
    {
        blendFader.value = level;
        blendFader.repaint();
    }
    setText (blendReadout, percentText (v));
}

void FathomelEditor::paintButton (int index, juce::Graphics& g, juce::Rectangle<float> area, bool pressed)
{
    const auto& workspace = processor.workspace();
    bool enabled = true;
    if (index < 2)
    {
        const auto& history = workspace.history (workspace.activeSlot());
        enabled = ! (index == 0 ? history.undoSteps.empty() : history.redoSteps.empty());
    }
    const bool history = index < 2;
    face::PushButton* button = index == 0 ? undoKey.get() : index == 1 ? redoKey.get()
                                                                       : registerKeys[static_cast<size_t> (index - 2)].get();
    const bool on = ! history && button != nullptr && button->on;
    const bool sunk = history && pressed;
    const juce::Colour accent (accentInk);

    const auto body = area.reduced (1.5f).withWidth (std::max (0.0f, area.getWidth() - 3.0f)).withHeight (std::max (0.0f, area.getHeight() - 3.0f));
    auto bodyColour = juce::Colour (buttonBody);
    if (sunk)
    {
        const auto dim = [] (juce::uint8 c) { return static_cast<juce::uint8> (roundHalfEven (c * 20.0 / 27.0)); };
        bodyColour = juce::Colour (dim (bodyColour.getRed()), dim (bodyColour.getGreen()), dim (bodyColour.getBlue()), bodyColour.getAlpha());
    }
    g.setColour (bodyColour);
    g.fillRoundedRectangle (body, 6.0f);

    const auto outline = on || sunk ? accent : juce::Colour (ringInk).withAlpha (enabled ? 1.0f : 0.45f);
    g.setColour (outline);
    g.drawRoundedRectangle (body, 6.0f, 1.4f);

    const auto textColour = on ? accent : juce::Colour (enabled ? 0xEBA9B6CCu : 0x59A9B6CCu);
    const float height = history ? letterHeight : brandHeight;
    const auto textBox = body.translated (0.0f, sunk ? 1.0f : 0.0f);
    face::drawEngraved (faceInk(), g, button != nullptr ? button->label : juce::String(), textColour, textBox.getPosition(),
                        { textBox.getWidth(), textBox.getHeight() }, height, 0.04f);

    if (enabled && button != nullptr && button->isMouseOver())
    {
        juce::Path ring;
        ring.addRoundedRectangle (body.expanded (1.0f), 7.0f);
        face::strokeOutline (g, ring, juce::Colour (accentGlow));
    }
}

worlds::Ear::Heard FathomelEditor::hearInput()
{
    auto& meters = processor.renderChain().published().meters;
    const float peak = meters.sceneInputPeak.exchange (-1.0f);
    const float light = meters.sceneInputOnset.exchange (-1.0f);
    float level = peak;
    if (peak < 0.0f)
    {
        const float d = meters.inputLevelDb.load (std::memory_order_relaxed);
        level = d > -90.0f ? std::pow (10.0f, d / 20.0f) : 0.0f;
    }
    return { level, light >= 0.0f ? light : 1.0f };
}
} // namespace kestruneamp::fathomel
