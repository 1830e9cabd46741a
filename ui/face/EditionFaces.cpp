#include "EditionFaces.h"

namespace kestruneamp::face
{
namespace
{
// The constants that differ between the editions.
struct EditionPlaces
{
    juce::Rectangle<float> drive {};
    Row tones {};
    float toneKnobSize = 0.0f, toneLabelTop = 0.0f, toneTextHeight = 0.0f, toneLabelShift = 0.0f;
    std::array<float, 6> holeXs {}; // undo, redo, A to D, on one line
    float holeY = 0.0f, holeKeySize = 0.0f;
    juce::Rectangle<float> undo {}, redo {};
    std::array<float, 4> registerXs {}; // the register keys share the undo key's line and height
    float registerWidth = 0.0f;
    bool doorsFit = false;
    const char* limiterDoorText = nullptr;
    juce::Colour statusColour {}; // transparent: derived from the ink
    bool presetLabel = false;
};

Places placesOf (const EditionPlaces& e)
{
    Places p;
    p.drive = e.drive;
    p.tones = e.tones;
    p.toneKnobSize = e.toneKnobSize;
    p.toneLabelTop = e.toneLabelTop;
    p.toneTextHeight = e.toneTextHeight;
    p.toneLabelShift = e.toneLabelShift;
    for (size_t i = 0; i < p.holes.size(); ++i)
        p.holes[i] = { e.holeXs[i], e.holeY };
    p.holeKeySize = e.holeKeySize;
    p.undo = e.undo;
    p.redo = e.redo;
    for (size_t i = 0; i < p.registers.size(); ++i)
        p.registers[i] = { e.registerXs[i], e.undo.getY(), e.registerWidth, e.undo.getHeight() };
    p.doorsFit = e.doorsFit;
    p.limiterDoorText = e.limiterDoorText;
    p.statusColour = e.statusColour;
    p.presetLabel = e.presetLabel;

    // What the three editions share.
    p.sliderCapAngle = juce::MathConstants<float>::halfPi;
    p.sliderCapLength = 0.0f;
    p.faderCapLength = 16.0f;
    p.faderCapSquash = 0.5f;
    p.lampDot = 8.0f;
    p.readingPx = textHeight13;
    p.readingsFit = true;
    p.tunerStrip = true;
    p.tunerMenuOnClick = true;
    return p;
}

Look lookOf (Ink ink, juce::Colour emblemTint)
{
    Look look;
    look.drivePointer = { 0.3f, 0.66f, 0.06f };
    look.tonePointer = { 0.3f, 0.64f, 0.07f };
    look.handLight = juce::Colour (0xCCFF8A3Du);
    look.ink = ink;
    look.emblemTint = emblemTint;
    return look;
}

// The lettering of the editions: text, value, state and below colours; no least alpha, above
// colour or weight.
Ink inkOf (juce::uint32 text, juce::uint32 value, juce::uint32 below)
{
    return { juce::Colour (text), juce::Colour (value), juce::Colour (0xFFFF8A3Du), juce::Colour (below), 0.0f, juce::Colour(), 0.0f };
}
} // namespace
} // namespace kestruneamp::face

namespace kestruneamp::quor
{
face::Places facePlaces()
{
    return face::placesOf ({ .drive = { 401.5f, 801.5f, 97.0f, 97.0f },
                             .toneTextHeight = 13.0f,
                             .toneLabelShift = 5.0f,
                             .holeXs = { 1232.0f, 1322.0f, 1399.0f, 1463.0f, 1527.0f, 1591.0f },
                             .holeY = 719.0f,
                             .holeKeySize = 36.0f,
                             .undo = { 1192.0f, 701.0f, 80.0f, 36.0f },
                             .redo = { 1282.0f, 701.0f, 80.0f, 36.0f },
                             .registerXs = { 1372.0f, 1436.0f, 1500.0f, 1564.0f },
                             .registerWidth = 54.0f,
                             .doorsFit = false,
                             .limiterDoorText = "",
                             .statusColour = juce::Colour (0xFFD6DAD2u),
                             .presetLabel = true });
}

face::Look faceLook()
{
    return face::lookOf (face::inkOf (0xFFD6DAD2u, 0xFFD6DAD2u, 0x99000000u), juce::Colour (0xFFD6DAD2u));
}
} // namespace kestruneamp::quor

namespace kestruneamp::fathomel
{
face::Places facePlaces()
{
    return face::placesOf ({ .drive = { 416.5f, 801.3f, 97.0f, 97.0f },
                             .tones = { 653.5f, 805.8f, 261.0f, 80.0f, 90.0f, 80.0f, 1.0f, true },
                             .toneKnobSize = 66.0f,
                             .toneLabelTop = 778.0f,
                             .toneTextHeight = face::textHeight12,
                             .holeXs = { 1232.0f, 1322.0f, 1399.0f, 1463.0f, 1527.0f, 1591.0f },
                             .holeY = 718.5f,
                             .holeKeySize = 30.0f,
                             .undo = { 1195.0f, 703.5f, 74.0f, 30.0f },
                             .redo = { 1285.0f, 703.5f, 74.0f, 30.0f },
                             .registerXs = { 1375.0f, 1439.0f, 1503.0f, 1567.0f },
                             .registerWidth = 48.0f,
                             .doorsFit = true,
                             .limiterDoorText = "LIMIT" });
}

face::Look faceLook()
{
    return face::lookOf (face::inkOf (0xFFB9A6FFu, 0xFFA9B6CCu, 0xAA000000u), juce::Colour (0xFF9A7AFFu));
}
} // namespace kestruneamp::fathomel

namespace kestruneamp::cindral
{
face::Places facePlaces()
{
    return face::placesOf ({ .drive = { 365.5f, 731.0f, 121.0f, 121.0f },
                             .tones = { 606.5f, 726.6f, 293.2f, 77.0f, 107.6f, 77.0f, 1.0f, false },
                             .toneKnobSize = 64.0f,
                             .toneLabelTop = 712.0f,
                             .toneTextHeight = face::textHeight13,
                             .holeXs = { 1204.8f, 1301.5f, 1384.0f, 1456.0f, 1526.5f, 1597.0f },
                             .holeY = 622.5f,
                             .holeKeySize = 36.0f,
                             .undo = { 1167.8f, 604.5f, 74.0f, 36.0f },
                             .redo = { 1264.5f, 604.5f, 74.0f, 36.0f },
                             .registerXs = { 1358.5f, 1430.5f, 1501.0f, 1571.5f },
                             .registerWidth = 51.0f,
                             .doorsFit = true,
                             .limiterDoorText = "LIMIT" });
}

face::Look faceLook()
{
    return face::lookOf (face::inkOf (0xFFB9A6FFu, 0xFFF2EFF8u, 0xAA000000u), juce::Colour (0xFF9A7AFFu));
}
} // namespace kestruneamp::cindral
