#include "DriveBlock.h"

#include "EffectBlockParts.h"
#include "kit/FaceplateTypeface.h"
#include "kit/MeterRail.h"
#include "kit/NumberText.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"
#include "tables/Choices.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
// The value snapped to the parameter's interval, then clamped to its range.
float snapped (const juce::RangedAudioParameter& p, float value)
{
    const auto& range = p.getNormalisableRange();
    return range.snapToLegalValue (value);
}

juce::Colour scaled (juce::Colour c, float f)
{
    return juce::Colour (static_cast<juce::uint8> (c.getRed() * f), static_cast<juce::uint8> (c.getGreen() * f),
                         static_cast<juce::uint8> (c.getBlue() * f), c.getAlpha());
}

juce::Colour towardWhite (juce::Colour c, float keep)
{
    const auto lift = [keep] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) * keep); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

void drawDashedOutline (juce::Graphics& g, int w, int h, juce::Colour colour)
{
    const auto right = static_cast<float> (std::max (w - 1, 0)) + 0.5f;
    const auto bottom = static_cast<float> (std::max (h - 1, 0)) + 0.5f;
    const juce::Line<float> edges[] { { 0.5f, 0.5f, right, 0.5f }, { right, 0.5f, right, bottom }, { right, bottom, 0.5f, bottom }, { 0.5f, bottom, 0.5f, 0.5f } };
    const float dashes[] { 3.0f, 2.0f };
    g.setColour (colour);
    for (const auto& edge : edges)
        if (edge.getLength() >= 0.1f)
            g.drawDashedLine (edge, dashes, 2, 1.0f);
}
} // namespace

float takeDrivePeak (std::atomic<float>& peak) { return peak.exchange (-1.0f); }

//==============================================================================
LevelColumns::LevelColumns() { startTimerHz (30); }

LevelColumns::~LevelColumns() { stopTimer(); }

void LevelColumns::attachOutFader (juce::RangedAudioParameter& parameter)
{
    outParameter = &parameter;
    outAttachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float) { repaint(); });
    outAttachment->sendInitialUpdate();
}

float LevelColumns::pixelsPerUnit() const
{
    const auto span = outParameter != nullptr ? outParameter->getNormalisableRange().getRange().getLength() : 24.0f;
    return std::max ((static_cast<float> (std::max (getHeight() - 4, 0)) - 6.0f) / std::max (span, 0.001f), 0.001f);
}

float LevelColumns::handCentre() const
{
    const auto h = static_cast<float> (std::max (getHeight() - 4, 0));
    if (outParameter == nullptr)
        return 2.0f + h / 2.0f;
    const auto range = outParameter->getNormalisableRange();
    return 2.0f + h / 2.0f - (plainValue (outParameter) - (range.start + range.end) / 2.0f) * pixelsPerUnit();
}

juce::Range<float> LevelColumns::trainedWindow() const { return window ? window() : juce::Range<float> (-18.0f, -6.0f); }

void LevelColumns::timerCallback()
{
    const auto db = [] (const std::function<float()>& level) {
        const auto x = level ? level() : 0.0f;
        return x > 0.0f ? std::max (20.0f * std::log10 (x), floorDb) : floorDb;
    };
    inputDb = std::max (inputDb - 0.6666667f, db (inputLevel));
    outputDb = std::max (outputDb - 0.6666667f, db (outputLevel));
    repaint();
}

void LevelColumns::paint (juce::Graphics& g)
{
    const auto h = static_cast<float> (std::max (getHeight() - 4, 0));
    const auto fraction = [] (float db) { return juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f); };
    const auto marks = trainedWindow();
    const auto well = scaled (juce::Colour (0xff15151fu), 0.7142857f);
    for (const auto& [x, level] : { std::pair<float, float> { 0.0f, inputDb }, { 14.0f, outputDb } })
    {
        const juce::Rectangle<float> area { x, 2.0f, 8.0f, h };
        g.setColour (well);
        g.fillRoundedRectangle (area, 2.0f);
        meterrail::drawColumn (g, level > -6.0f, area, 2.0f + h - fraction (level) * h);
        g.setColour (theme::lilac);
        for (const auto end : { marks.getStart(), marks.getEnd() })
            g.fillRect (x, 2.0f + h - fraction (end) * h - 0.75f, 8.0f, 1.5f);
    }
    if (outParameter != nullptr)
    {
        const auto c = handCentre();
        g.setColour (juce::Colour (0x73000000u));
        g.fillRoundedRectangle (10.0f, c - 3.0f, 16.0f, 6.0f, 2.0f);
        g.setColour (dragging ? towardWhite (theme::orange, 0.8f) : theme::orange);
        g.fillRoundedRectangle (11.0f, c - 2.0f, 14.0f, 4.0f, 1.5f);
    }
}

juce::String LevelColumns::getTooltip() { return tooltipAt (getMouseXYRelative().x); }

juce::String LevelColumns::tooltipAt (int x) const
{
    const bool in = x < handX;
    const auto level = in ? inputDb : outputDb;
    juce::String text = in ? "IN, what comes into the pedal: " : "OUT, what the pedal hands the amp: ";
    text << (level > -47.5f ? fixedText (level, 1) + " dBFS peak" : juce::String ("silence"));
    const auto marks = trainedWindow();
    text << ". The amp's trained window here: " << generalText (marks.getStart(), 6) << " to "
         << generalText (marks.getEnd(), 6) << " dBFS.";
    if (! in && outParameter != nullptr)
    {
        const auto v = plainValue (outParameter);
        const auto nearWhole = std::abs (v - std::nearbyint (v)) <= 0.05f;
        text << "\nVOLUME " << (v > 0.05f ? "+" : "")
             << (nearWhole ? juce::String (wholeNumber (v)) : fixedText (v, 1))
             << " dB: drag or scroll the orange hand, double-click for noon (as loud as what came in).";
    }
    return text;
}

void LevelColumns::writeSnapped (float value)
{
    if (outAttachment != nullptr)
        outAttachment->setValueAsCompleteGesture (snapped (*outParameter, value));
}

void LevelColumns::mouseDown (const juce::MouseEvent& e)
{
    if (e.x < handX || outParameter == nullptr)
        return;
    dragging = true;
    dragStart = plainValue (outParameter);
    outAttachment->beginGesture();
    repaint();
}

void LevelColumns::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto dy = static_cast<float> (juce::roundToInt (e.position.y - e.mouseDownPosition.y));
    outAttachment->setValueAsPartOfGesture (snapped (*outParameter, dragStart - dy / pixelsPerUnit()));
}

void LevelColumns::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    outAttachment->endGesture();
    repaint();
}

void LevelColumns::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.x < handX || outParameter == nullptr)
        return;
    writeSnapped (outParameter->convertFrom0to1 (outParameter->getDefaultValue()));
}

void LevelColumns::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.x < handX || outParameter == nullptr || wheel.deltaY == 0.0f)
        return;
    const auto step = (wheel.deltaY > 0.0f ? 0.5f : -0.5f) * (wheel.isReversed ? -1.0f : 1.0f);
    writeSnapped (plainValue (outParameter) + step);
}

//==============================================================================
LevelReadout::LevelReadout (juce::RangedAudioParameter& p) : parameter (p)
{
    setEditable (true, false, false);
    setFont (setFaceplateFont (loadFaceplateTypeface(), 13.0f));
    setJustificationType (juce::Justification::centred);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setRepaintsOnMouseActivity (true);
    setColour (juce::Label::textWhenEditingColourId, theme::tx);
    setColour (juce::Label::backgroundWhenEditingColourId, theme::bezel);
    setTooltip ("VOLUME, what the pedal hands the amp in dB: click to type, -12 to +12 (0 is as loud as what came in)");
    attachment = std::make_unique<juce::ParameterAttachment> (p, [this] (float) { repaint(); });
    attachment->sendInitialUpdate();
    onTextChange = [this] { takeTypedEntry(); };
}

LevelReadout::~LevelReadout() = default;

juce::String LevelReadout::volumeText (float db)
{
    const auto v = static_cast<float> (std::nearbyint (db * 10.0f) / 10.0f);
    return (v >= 0.0f ? "+" : "") + fixedText (std::abs (v) < 0.05f ? 0.0f : v, 1) + " dB";
}

void LevelReadout::takeTypedEntry()
{
    const auto text = getText();
    if (text.containsAnyOf ("0123456789"))
    {
        const auto kept = text.retainCharacters ("0123456789.,+-").replaceCharacter (',', '.');
        if (const auto value = leadingNumber (kept))
            attachment->setValueAsCompleteGesture (snapped (parameter, static_cast<float> (*value)));
    }
    repaint();
}

void LevelReadout::paint (juce::Graphics& g)
{
    if (isBeingEdited())
        return;
    g.setColour (isMouseOver (true) ? theme::tx : theme::txDim);
    drawTrackedText (g, volumeText (plainValue (&parameter)), setFaceplateFont (loadFaceplateTypeface(), 13.0f),
                     juce::Justification::centred, getLocalBounds().toFloat(), 0.04f);
}

void LevelReadout::paintOverChildren (juce::Graphics& g)
{
    if (isBeingEdited())
        drawDashedOutline (g, getWidth(), getHeight(), theme::orange);
}

void LevelReadout::editorShown (juce::TextEditor* editor)
{
    editor->setBorder ({});
    editor->setIndents (0, 0);
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::highlightColourId, theme::orange.withAlpha (static_cast<juce::uint8> (0x66)));
    editor->setText (fixedText (plainValue (&parameter), 1), false);
    editor->selectAll();
}

//==============================================================================
DriveBlock::DriveBlock (AmpProcessor& p)
    : BlockFrame ("DRIVE", 1),
      processor (p),
      gain ("Gain", theme::driveGreen, 11),
      tone ("Tone", theme::driveGreen, 11),
      readout (*p.parameter ("drive_volume"))
{
    setAccentOverride (theme::driveGreen);
    repaint();

    std::vector<VoicingSelector::Item> items;
    for (const auto& text : choices::driveVoicings)
        items.push_back ({ text });
    selector.setItems (std::move (items));
    selector.selected = 0;
    selector.fontHeight = 13.0f;
    selector.tracking = 0.15f;
    selector.boxed = false;
    selector.colourOverride = theme::driveGreen;
    addAndMakeVisible (selector);

    const std::pair<Knob*, const char*> knobs[] {
        { &gain, "GAIN:   from a gentle push to the pedal's full drive" },
        { &tone, "TONE:   the treble after the clip, as his pedal's - right opens the air" },
    };
    for (const auto& [knob, tooltip] : knobs)
    {
        knob->setName (knob == &gain ? "GAIN" : "TONE");
        dressEffectKnob (
            *knob, [] (double v) { return fixedText (v, 1); }, tooltip, 13.0f, 0.06f, 16);
        addAndMakeVisible (*knob);
        if (auto* parameter = p.parameter (knob == &gain ? "drive_gain" : "drive_tone"))
            sliders.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, *knob));
    }

    auto& meters = p.renderChain().published().meters;
    columns.inputLevel = [&meters] { return takeDrivePeak (meters.driveInputPeak); };
    columns.outputLevel = [&meters] { return takeDrivePeak (meters.driveOutputPeak); };
    columns.window = [this] {
        const auto a = ampInputOffsetDb();
        return juce::Range<float> (-18.0f - a, std::max (-6.0f - a, -18.0f - a));
    };
    columns.attachOutFader (*p.parameter ("drive_volume"));
    addAndMakeVisible (columns);
    addAndMakeVisible (readout);

    attachPower (*p.parameter ("drive_on"));
    setPowerSwitchShown (false);
    resized();
    repaint();
}

DriveBlock::~DriveBlock() = default;

float DriveBlock::ampInputOffsetDb() const
{
    const auto& applied = processor.capturedBlock().player().appliedUnit();
    const auto unitDb = applied.active ? applied.unit.input_db : 0.0;
    return static_cast<float> (unitDb) + processor.renderChain().boostDb();
}

void DriveBlock::layoutBody (juce::Rectangle<int> body)
{
    placeHeaderSelector (*this, selector);
    const auto x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();
    const auto c = std::min (w, 26);
    const auto readoutHeight = std::min (h, 16);
    columns.setBounds (x + w - c, y, c, std::max (h - readoutHeight, 2) - 2);
    readout.setBounds (std::min (x + w - c + c / 2 - 32, getWidth() - 68), y + h - readoutHeight, 64, readoutHeight);
    auto r = w - c;
    r -= std::min (r, 6);
    const auto half = r / 2;
    const auto k = std::min (half - 8, std::min (h, 96) - 32) + 32;
    const auto knobY = y + (h - k) / 2;
    const auto gainWidth = std::min (r, half);
    gain.setBounds (x, knobY, gainWidth, k);
    tone.setBounds (x + gainWidth, knobY, std::min (r - gainWidth, half), k);
}
} // namespace kestruneamp
