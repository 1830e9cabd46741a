#include "EditionFaces.h"

namespace kestruneamp::face
{
namespace
{
// The hole keys' centres (undo, redo, A to D) on one line.
std::array<juce::Point<float>, 6> holesAt (std::array<float, 6> x, float y)
{
    std::array<juce::Point<float>, 6> holes;
    for (size_t i = 0; i < holes.size(); ++i)
        holes[i] = { x[i], y };
    return holes;
}

// Register keys A to D of one width at the undo key's height.
std::array<juce::Rectangle<float>, 4> registersAt (std::array<float, 4> x, float y, float width, float height)
{
    std::array<juce::Rectangle<float>, 4> keys;
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = { x[i], y, width, height };
    return keys;
}

// What the three editions share.
Places commonPlaces()
{
    Places p;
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

Look commonLook (Ink ink, juce::Colour emblemTint)
{
    Look look;
    look.drivePointer = { 0.3f, 0.66f, 0.06f };
    look.tonePointer = { 0.3f, 0.64f, 0.07f };
    look.handLight = juce::Colour (0xCCFF8A3Du);
    look.ink = ink;
    look.emblemTint = emblemTint;
    return look;
}
} // namespace
} // namespace kestruneamp::face

namespace kestruneamp::quor
{
face::Places facePlaces()
{
    auto p = face::commonPlaces();
    p.drive = { 401.5f, 801.5f, 97.0f, 97.0f };
    p.toneTextHeight = 13.0f;
    p.toneLabelShift = 5.0f;
    p.holes = face::holesAt ({ 1232.0f, 1322.0f, 1399.0f, 1463.0f, 1527.0f, 1591.0f }, 719.0f);
    p.holeKeySize = 36.0f;
    p.undo = { 1192.0f, 701.0f, 80.0f, 36.0f };
    p.redo = { 1282.0f, 701.0f, 80.0f, 36.0f };
    p.registers = face::registersAt ({ 1372.0f, 1436.0f, 1500.0f, 1564.0f }, 701.0f, 54.0f, 36.0f);
    p.doorsFit = false;
    p.limiterDoorText = "";
    p.statusColour = juce::Colour (0xFFD6DAD2u);
    p.presetLabel = true;
    return p;
}

face::Look faceLook()
{
    return face::commonLook ({ juce::Colour (0xFFD6DAD2u), juce::Colour (0xFFD6DAD2u), juce::Colour (0xFFFF8A3Du),
                               juce::Colour (0x99000000u), 0.0f, juce::Colour(), 0.0f },
                             juce::Colour (0xFFD6DAD2u));
}
} // namespace kestruneamp::quor

namespace kestruneamp::fathomel
{
face::Places facePlaces()
{
    auto p = face::commonPlaces();
    p.drive = { 416.5f, 801.3f, 97.0f, 97.0f };
    p.tones = { 653.5f, 805.8f, 261.0f, 80.0f, 90.0f, 80.0f, 1.0f, true };
    p.toneKnobSize = 66.0f;
    p.toneLabelTop = 778.0f;
    p.toneTextHeight = face::textHeight12;
    p.holes = face::holesAt ({ 1232.0f, 1322.0f, 1399.0f, 1463.0f, 1527.0f, 1591.0f }, 718.5f);
    p.holeKeySize = 30.0f;
    p.undo = { 1195.0f, 703.5f, 74.0f, 30.0f };
    p.redo = { 1285.0f, 703.5f, 74.0f, 30.0f };
    p.registers = face::registersAt ({ 1375.0f, 1439.0f, 1503.0f, 1567.0f }, 703.5f, 48.0f, 30.0f);
    p.doorsFit = true;
    p.limiterDoorText = "LIMIT";
    p.presetLabel = false;
    return p;
}

face::Look faceLook()
{
    return face::commonLook ({ juce::Colour (0xFFB9A6FFu), juce::Colour (0xFFA9B6CCu), juce::Colour (0xFFFF8A3Du),
                               juce::Colour (0xAA000000u), 0.0f, juce::Colour(), 0.0f },
                             juce::Colour (0xFF9A7AFFu));
}
} // namespace kestruneamp::fathomel

namespace kestruneamp::cindral
{
face::Places facePlaces()
{
    auto p = face::commonPlaces();
    p.drive = { 365.5f, 731.0f, 121.0f, 121.0f };
    p.tones = { 606.5f, 726.6f, 293.2f, 77.0f, 107.6f, 77.0f, 1.0f, false };
    p.toneKnobSize = 64.0f;
    p.toneLabelTop = 712.0f;
    p.toneTextHeight = face::textHeight13;
    p.holes = face::holesAt ({ 1204.8f, 1301.5f, 1384.0f, 1456.0f, 1526.5f, 1597.0f }, 622.5f);
    p.holeKeySize = 36.0f;
    p.undo = { 1167.8f, 604.5f, 74.0f, 36.0f };
    p.redo = { 1264.5f, 604.5f, 74.0f, 36.0f };
    p.registers = face::registersAt ({ 1358.5f, 1430.5f, 1501.0f, 1571.5f }, 604.5f, 51.0f, 36.0f);
    p.doorsFit = true;
    p.limiterDoorText = "LIMIT";
    p.presetLabel = false;
    return p;
}

face::Look faceLook()
{
    return face::commonLook ({ juce::Colour (0xFFB9A6FFu), juce::Colour (0xFFF2EFF8u), juce::Colour (0xFFFF8A3Du),
                               juce::Colour (0xAA000000u), 0.0f, juce::Colour(), 0.0f },
                             juce::Colour (0xFF9A7AFFu));
}
} // namespace kestruneamp::cindral
