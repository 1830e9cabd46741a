// Edition B's controls on the console face: the lettered keys, the ringed knobs and their per-channel
// tone bindings, the column faders, the speed lever with the host's bypass, the filter switches,
// the cabinet screen and the hot spots over the painted panel.
#include "Cabin.h"
#include "Glyphs.h"
#include "QuorEditor.h"
#include "QuorFace.h"

#include "cabir/Cabinets.h"
#include "cabir/DrawnCabinetLabel.h"
#include "cabir/State.h"
#include "channels/CabinetSlots.h"
#include "channels/Channels.h"
#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "face/FaceDrawing.h"
#include "face/Gestures.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "processor/Lineup.h"
#include "processor/ParameterDefaults.h"
#include "tables/Choices.h"

#include <cfloat>
#include <cmath>

namespace kestruneamp::quor
{
namespace
{
constexpr juce::uint32 accentInk = 0xFFFF8A3Du;
constexpr const char* presenceOnlyHover = "PRESENCE:   the snow, no sound in this pack yet";

// Sets a normalised value with the host told, unless it is the current one within a relative
// 2^-23 (or the smallest normal float). Part of whatever gesture is open.
void setToneValue (juce::RangedAudioParameter& parameter, float normalised)
{
    const float target = parameter.convertTo0to1 (parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    const float current = parameter.getValue();
    const float difference = std::abs (target - current);
    if (difference > FLT_MIN && difference > std::max (std::abs (target), std::abs (current)) * FLT_EPSILON)
        parameter.setValueNotifyingHost (target);
}

cabir::State descriptionOf (const juce::String& text)
{
    return cabir::State::fromText (text.toRawUTF8()).state;
}
} // namespace

juce::String withoutSlotNumber (const juce::String& caption)
{
    const int colon = caption.indexOf (": ");
    if (colon > 0 && caption.substring (0, colon).containsOnly ("0123456789"))
        return caption.substring (colon + 2);
    return caption;
}

//==============================================================================
QuorEditor::Spot::~Spot() = default;

void QuorEditor::Spot::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (true);
}

void QuorEditor::Spot::mouseExit (const juce::MouseEvent&)
{
    if (onHover)
        onHover (false);
}

void QuorEditor::Spot::mouseDown (const juce::MouseEvent& e)
{
    face::tookPopup (*this, e, onPopup);
}

void QuorEditor::Spot::mouseUp (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    if (action && ! isPopupClick (e) && at.x >= 0 && at.y >= 0 && at.x < getWidth() && at.y < getHeight())
        action();
}

QuorEditor::Hover::~Hover()
{
    if (auto* component = target.getComponent())
        component->removeMouseListener (this);
}

void QuorEditor::Hover::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (true);
}

void QuorEditor::Hover::mouseExit (const juce::MouseEvent&)
{
    if (onHover)
        onHover (false);
}

void QuorEditor::GlassClicks::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e) && onPopup)
        onPopup();
}

//==============================================================================
// Bindings.

void QuorEditor::showName (juce::Component& component, const juce::String& name, bool entered)
{
    if (! entered)
    {
        nameTag.setText ({}, {});
        return;
    }
    const auto box = component.getBoundsInParent();
    nameTag.setText (name, { static_cast<float> (box.getX()) + static_cast<float> (box.getWidth()) / 2.0f, static_cast<float> (box.getY()) - 14.0f });
}

void QuorEditor::nameOnHover (juce::Component& component, const juce::String& name)
{
    auto hover = std::make_unique<Hover>();
    hover->target = &component;
    hover->onHover = [this, &component, name] (bool entered) { showName (component, name, entered); };
    component.addMouseListener (hover.get(), true);
    hovers.push_back (std::move (hover));
}

QuorEditor::Spot& QuorEditor::spot (juce::Rectangle<float> area, const juce::String& name, std::function<void()> action)
{
    auto& made = *spots.emplace_back (std::make_unique<Spot>());
    made.name = name;
    made.setTitle (name);
    made.action = std::move (action);
    made.onHover = [this, &made] (bool entered) { showName (made, made.name, entered); };
    if (made.action)
        made.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    face.addAndMakeVisible (made);
    made.setBounds (face::roundedBounds (area));
    return made;
}

void QuorEditor::ringKnob (face::ArtKnob& knob, juce::Point<float> centre, float diameter, float width)
{
    auto& ring = *rings.emplace_back (std::make_unique<face::KnobRing> (knob, inkVeil, centre, diameter / 2.0f - 3.5f, width));
    face.addAndMakeVisible (ring);
}

void QuorEditor::placeSwitch (cindral::SlideSwitch& slideSwitch, juce::Rectangle<float> area)
{
    slideSwitch.labelWidth = 0.0f;
    slideSwitch.titleWidth = 0.0f;
    slideSwitch.track = { 6.0f, 3.0f, area.getWidth(), area.getHeight() };
    const auto& dashboard = artImages()[0];
    if (dashboard.isValid())
    {
        const float k = static_cast<float> (dashboard.getWidth()) / face::faceWidth;
        slideSwitch.art = dashboard.getClippedImage (face::roundedBounds (area * k));
    }
    slideSwitch.glowColour = accentVeil;
    face.addAndMakeVisible (slideSwitch);
    const auto bounds = face::roundedBounds ({ area.getX() - 6.0f, area.getY() - 3.0f, area.getWidth() + 12.0f, area.getHeight() + 6.0f });
    slideSwitch.setBounds (bounds.withSize (std::max (0, bounds.getWidth()), std::max (0, bounds.getHeight())));
}

//==============================================================================
// The controls, in the order the constructor builds them.

void QuorEditor::buildKeys()
{
    const std::array<face::PushButton*, 6> keysInOrder { undoKey.get(), redoKey.get(), registerKeys[0].get(), registerKeys[1].get(),
                                                         registerKeys[2].get(), registerKeys[3].get() };
    for (int i = 0; i < 6; ++i)
    {
        auto& key = *keysInOrder[static_cast<size_t> (i)];
        key.painter = [this, i] (juce::Graphics& g, juce::Rectangle<float> area, bool, float) { paintKey (g, i, area); };
        nameOnHover (key, i == 0 ? juce::String ("UNDO") : i == 1 ? juce::String ("REDO")
                                                                  : "REGISTER " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i - 2)));
    }
}

void QuorEditor::paintKey (juce::Graphics& g, int index, juce::Rectangle<float> area)
{
    const bool isRegister = index >= 2;
    auto& key = isRegister ? *registerKeys[static_cast<size_t> (index - 2)] : index == 0 ? *undoKey
                                                                                         : *redoKey;
    bool enabled = true;
    if (! isRegister)
    {
        auto& workspace = processor.workspace();
        const auto& history = workspace.history (workspace.activeSlot());
        enabled = ! (index == 0 ? history.undoSteps : history.redoSteps).empty();
    }
    const bool lit = isRegister && key.on;
    const bool down = key.pressed && enabled;
    const float press = down ? 1.0f : 0.0f;
    const float alphaFactor = enabled ? 1.0f : 0.35f;

    glyphs::drawPlate (g, down, lit ? juce::Colour (accentInk) : juce::Colour(), area);
    const auto fade = [alphaFactor] (juce::Colour colour) {
        return colour.withAlpha (static_cast<juce::uint8> (std::min (255.0f, std::round (static_cast<float> (colour.getAlpha()) * alphaFactor))));
    };
    glyphs::drawLitPanel (
        g,
        [&] (juce::Graphics& ink, juce::Colour colour, bool pass) {
            if (isRegister)
                glyphs::drawText (ink, key.label, ! pass && lit ? juce::Colour (accentInk) : fade (colour), 0, true, area.getCentreX(),
                                  area.getCentreY() + 6.5f + press, 17.0f);
            else if (! pass)
                glyphs::drawGlyph (ink, index == 0 ? glyphs::TurnAnticlockwise : glyphs::TurnClockwise, fade (colour),
                                   { area.getCentreX(), area.getCentreY() - 1.0f + press }, 1.0f);
        },
        area, glowLevel);

    if (enabled && key.isMouseOver())
    {
        juce::Path outline;
        outline.addRoundedRectangle (area.reduced (2.0f), 5.0f);
        face::strokeOutline (g, outline, accentVeil);
    }
}

void QuorEditor::buildKnobs()
{
    ringKnob (driveKnob, { 450.0f, 848.0f }, 112.0f, 3.0f);
    nameOnHover (driveKnob, "DRIVE");

    static constexpr std::array<const char*, 4> names { "PRESENCE", "BASS", "MIDDLE", "TREBLE" };
    static constexpr std::array<juce::Point<float>, 4> centres { { { 566.0f, 846.0f }, { 742.0f, 832.0f }, { 830.0f, 832.0f }, { 918.0f, 832.0f } } };
    const auto& art = artImages();
    for (size_t i = 0; i < tones.size(); ++i)
    {
        auto& knob = *(tones[i] = std::make_unique<face::ArtKnob> (&art[2], 0.3f, 0.64f, 0.07f));
        face.addAndMakeVisible (knob);
        knob.setBounds (face::roundedBounds ({ centres[i].x - 31.5f, centres[i].y - 31.5f, 63.0f, 63.0f }));
        knob.setComponentID ("tone-" + juce::String (names[i]));
        knob.onHover = [this, i, &knob] (bool entered) {
            showName (knob, i == 0 && presenceOnly ? juce::String (presenceOnlyHover) : juce::String (names[i]), entered);
        };
        ringKnob (knob, centres[i], 76.0f, 2.5f);
    }
}

void QuorEditor::buildFaders()
{
    struct Row
    {
        face::ColumnFader& fader;
        juce::Rectangle<float> bounds;
        const char* id;
        const char* hover;
        const char* parameter;
        float range; // the parameter's plain value at the top (its sign the direction)
        const char* caption;
    };
    const auto centred = [] (juce::Rectangle<float> column) {
        return juce::Rectangle<float> { column.getCentreX() - 20.0f, column.getY(), 40.0f, column.getHeight() };
    };
    const std::array<Row, 5> rows { { { compFader, centred (compColumn), "comp", "COMPRESSOR", "comp_threshold", -48.0f, "COMPRESSOR" },
                                      { blendFader, centred (blendColumn), "blend", "BLEND", "amp_blend_wet", 1.0f, "BLEND" },
                                      { octaveFader, { 1002.0f, 816.0f, 44.0f, 96.0f }, "OCTAVE", "OCTAVE", "octave", 1.0f, "OCTAVE" },
                                      { chorusFader, { 1064.0f, 816.0f, 44.0f, 96.0f }, "CHORUS", "CHORUS", "chorus", 1.0f, "CHORUS" },
                                      { reverbFader, { 1126.0f, 816.0f, 44.0f, 96.0f }, "REVERB", "REVERB", "reverb_mix", 100.0f, "REVERB" } } };

    // Placed in table order of the face, bound compressor first.
    for (const auto& row : rows)
    {
        row.fader.capSize = 16.0f;
        row.fader.capAspect = 0.5f;
        row.fader.glowColour = accentVeil;
        row.fader.ticks = 6;
        row.fader.highlightedTick = -1;
        face.addAndMakeVisible (row.fader);
        row.fader.setBounds (face::roundedBounds (row.bounds));
        row.fader.setComponentID (row.id);
    }
    for (const auto& row : rows)
    {
        const float range = row.range;
        bindTravel (
            row.fader, row.parameter, [range] (float v) { return v / range; }, [range] (float t) { return t * range; });
        const char* id = row.parameter;
        const bool decibels = range < 0.0f;
        sayLeverAs (row.fader, row.caption, [this, id, decibels, range] {
            const auto* parameter = processor.parameter (id);
            const float value = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
            if (decibels)
                return juce::String (static_cast<int> (std::nearbyint (value))) + " dB";
            return juce::String (static_cast<int> (std::nearbyint (100.0f * value / std::abs (range)))) + "%";
        });
        nameOnHover (row.fader, row.hover);
    }

    face.addAndMakeVisible (gainReductionColumn);
    gainReductionColumn.setBounds (face::roundedBounds ({ squeezeColumn.getX() + 2.0f, squeezeColumn.getY() + 4.0f,
                                                          std::max (0.0f, squeezeColumn.getWidth() - 4.0f),
                                                          std::max (0.0f, squeezeColumn.getHeight() - 8.0f) }));
    gainReductionColumn.setComponentID ("squeeze");
    nameOnHover (gainReductionColumn, "GAIN REDUCTION");
}

void QuorEditor::buildLever()
{
    face.addAndMakeVisible (lever);
    lever.setBounds (face::roundedBounds (leverArea));
    lever.glowColour = accentVeil;
    lever.setComponentID ("lever");
    nameOnHover (lever, "SPEED");
    lever.onPlace = [this] (int place) { leverPlaced (place); };
    lever.onRelease = [this] { refreshChannel(); };
}

void QuorEditor::setBypass (bool on)
{
    bypassAttachment.setValueAsCompleteGesture (on ? 1.0f : 0.0f);
}

void QuorEditor::leverPlaced (int place)
{
    if (place == 0)
    {
        setBypass (true);
        return;
    }
    if (parked)
        setBypass (false);
    processor.workspace().commitEdit();
    engine.selectChannel (place - 1);
    refreshChannel();
}

void QuorEditor::bypassChanged (float value)
{
    parked = value > 0.5f;
    windscreen->parked.exchange (parked);
    const int target = parked ? 0 : channels::currentChannel (processor, *channels.lineup) + 1;
    if (! lever.dragging && lever.place != target)
        lever.springTo (juce::jlimit (0, lever.places - 1, target));
    lever.repaint();
}

void QuorEditor::snapLever (int place)
{
    const int q = juce::jlimit (0, std::max (0, lever.places - 1), place);
    const int before = lever.place;
    lever.springTo (q);
    if (q != before && lever.onPlace)
        lever.onPlace (q);
}

void QuorEditor::buildSwitches()
{
    struct Row
    {
        cindral::SlideSwitch& slideSwitch;
        juce::Rectangle<float> area;
        const char* id;
        juce::String hover;
    };
    const std::array<Row, 2> rows { { { lowCut, lowCutArea, "lowCut", choices::bassHpfHelp }, { highCut, highCutArea, "highCut", choices::bassLpfHelp } } };
    for (const auto& row : rows)
    {
        auto& slideSwitch = row.slideSwitch;
        slideSwitch.ink = ink;
        slideSwitch.height = face::textHeight13;
        placeSwitch (slideSwitch, row.area);
        hoverHint (slideSwitch, row.hover);
        slideSwitch.setComponentID (row.id);
    }
    bindFilterSwitches (lowCut, highCut);
}

void QuorEditor::buildCabinetScreen()
{
    cabinetScreen.nameSource = [this] { return cabinetCaption(); };
    bindCabinetChooser (cabinetScreen, pendingCabinet);
    cabinetScreen.fader.glowColour = accentVeil;
    face.addAndMakeVisible (cabinetScreen);
    cabinetScreen.setBounds (face::roundedBounds (cabinetScreenArea));
    cabinetScreen.setComponentID ("cabinet");
    nameOnHover (cabinetScreen, "CABINET");

    cabinetReadout = std::make_unique<cindral::Readout>();
    cabinetReadout->ink = ink;
    cabinetReadout->colour = inkCool.withAlpha (0.85f);
    cabinetReadout->height = face::textHeight13;
    face.addAndMakeVisible (*cabinetReadout);
    cabinetReadout->setBounds (face::roundedBounds (readoutArea));
    cabinetScreen.caption = cabinetReadout.get();
    cabinetScreen.refreshCaption();
}

void QuorEditor::buildSpots()
{
    for (const auto& label : panelLabels())
    {
        auto area = glyphs::glyphBounds (label.kind, label.at, label.size).expanded (3.0f);
        area.setSize (std::max (0.0f, area.getWidth()), std::max (0.0f, area.getHeight()));
        std::function<void()> action;
        if (label.kind == glyphs::Slow)
            action = [this] { snapLever (1); };
        else if (label.kind == glyphs::Fast)
            action = [this] { snapLever (2); };
        spot (area, label.word, std::move (action)).setComponentID ("sign-" + juce::String (label.word));
    }
    const auto door = [] (juce::Rectangle<float> plate) {
        return juce::Rectangle<float> { plate.getX() + 27.0f, plate.getY() + 3.0f, std::max (0.0f, plate.getWidth() - 30.0f),
                                        std::max (0.0f, plate.getHeight() - 6.0f) };
    };
    spot ({ 256.0f, 807.0f, 24.0f, 24.0f }, "PARK", [this] { snapLever (0); }).setComponentID ("sign-park");
    auto& gate = spot (door (gatePlateArea), "GATE", [this] { showGateMenu(); });
    gate.setComponentID ("sign-gate");
    gate.onPopup = gate.action;
    auto& limiter = spot (door (limiterPlateArea), "LIMITER", [this] { showOutputMenu(); });
    limiter.setComponentID ("sign-limiter");
    limiter.onPopup = limiter.action;
}

//==============================================================================
// The tone knobs follow the playing channel.

void QuorEditor::bindTones (int channel)
{
    const auto names = channels.toneNames (channel);
    for (size_t i = 0; i < tones.size(); ++i)
    {
        auto& knob = *tones[i];
        juce::String id;
        if (i == 0)
        {
            for (int n = 0; n < names.size(); ++n)
                if (names[n].equalsIgnoreCase ("Presence"))
                {
                    id = channels.toneParameter (channel, n);
                    break;
                }
            presenceOnly = id.isEmpty();
            if (id.isEmpty())
                id = "quor_presence";
        }
        else if (const int tone = channels.toneIndex (channel, static_cast<int> (i) - 1); tone >= 0)
        {
            id = channels.toneParameter (channel, tone);
        }

        auto* parameter = id.isNotEmpty() ? processor.parameter (id) : nullptr;
        if (parameter == nullptr)
            unbindTone (i);
        else if (id != toneBoundIds[i])
        {
            toneBindings[i] = std::make_unique<juce::ParameterAttachment> (
                *parameter, [this, i, parameter] (float real) { toneMoved (i, parameter->convertTo0to1 (real)); }, nullptr);
            knob.onDragStart = [parameter] { parameter->beginChangeGesture(); };
            knob.onChange = [parameter] (float v) { setToneValue (*parameter, v); };
            knob.onDragEnd = [parameter] { parameter->endChangeGesture(); };
            knob.defaultValue = params::resetValue (*parameter, currentDeviceIndex (processor));
            toneBoundIds[i] = id;
            toneBindings[i]->sendInitialUpdate();
        }

        if (i == 0)
        {
            presenceParameter = parameter;
            feedOwnDrive();
        }
        const bool bound = parameter != nullptr;
        knob.setEnabled (bound);
        knob.setInterceptsMouseClicks (bound, false);
        knob.setAlpha (bound ? 1.0f : 0.4f);
        if (i + 1 < rings.size())
            rings[i + 1]->setAlpha (bound ? 1.0f : 0.4f);
    }
}

void QuorEditor::unbindTone (size_t index)
{
    auto& knob = *tones[index];
    knob.onDragStart = nullptr;
    knob.onChange = nullptr;
    knob.onDragEnd = nullptr;
    toneBindings[index].reset();
    toneBoundIds[index] = {};
    knob.travel = 0.5f;
    if (std::abs (knob.value - 0.5f) >= 1.0e-6f)
    {
        knob.value = 0.5f;
        knob.repaint();
    }
}

void QuorEditor::toneMoved (size_t index, float normalised)
{
    auto& knob = *tones[index];
    const float a = juce::jlimit (0.0f, 1.0f, normalised);
    knob.travel = a;
    if (std::abs (a - knob.value) >= 1.0e-6f)
    {
        knob.value = a;
        knob.repaint();
    }
    if (index == 0)
        feedOwnDrive();
}

//==============================================================================
// The cabinet screen's caption.

juce::String QuorEditor::slotName (int slot) const
{
    const auto& slots = channels.lineup->cabinetSlots;
    if (slot < 0 || static_cast<size_t> (slot) >= slots.size())
        return {};
    juce::String name;
    if (const auto& catalogName = slots[static_cast<size_t> (slot)].catalogName)
        if (const auto found = channels::findCabinet (*catalogName))
        {
            const auto& list = device::Cabinets::featured (found->kind);
            if (found->index >= 0 && static_cast<size_t> (found->index) < list.size())
                name = list[static_cast<size_t> (found->index)].name;
        }
    if (name.isEmpty())
        name = drawnCabinetLabel (descriptionOf (channels.cabinetText (slot)));
    return name;
}

juce::String QuorEditor::cabinetCaption() const
{
    juce::String caption;
    if (pendingCabinet >= 0)
        caption = slotName (pendingCabinet);
    else if (! channels.isCabOn())
        caption = "OFF";
    else
    {
        const auto drawn = cabir::State::fromText (channels.drawnCabinetText().toRawUTF8());
        const int current = channels.currentCabinet();
        const auto slot = cabir::State::fromText (channels.cabinetText (current).toRawUTF8());
        caption = drawn.ok && slot.ok && drawn.state == slot.state ? slotName (current) : drawnCabinetLabel (drawn.state);
    }
    return withoutSlotNumber (caption);
}
} // namespace kestruneamp::quor
