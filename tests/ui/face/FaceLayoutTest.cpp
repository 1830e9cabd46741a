#include "face/EditionFaces.h"
#include "face/FaceLayout.h"
#include "face/Markings.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using face::Places;

TEST (FaceLayout, recordsLeftUnsetHoldTheFacesDefaults)
{
    const Places places;
    EXPECT_EQ (places.markHeight, 16.0f);
    EXPECT_EQ (places.keySize, 34.0f);
    EXPECT_EQ (places.tones.leastScale, 1.0f);
    EXPECT_EQ (places.switches.leastScale, 1.0f);
    EXPECT_EQ (places.switchWordWidth, 120.0f);
    EXPECT_EQ (places.readingPx, 17.9609375f);
    EXPECT_EQ (places.statusColour.getAlpha(), 0);
    EXPECT_EQ (places.limiterDoorText, nullptr);

    const face::Markings empty;
    EXPECT_TRUE (empty.knobs.empty() && empty.keys.empty() && empty.labels.empty());
    EXPECT_EQ (empty.toneScale, 1.0f);
    EXPECT_EQ (empty.markHeight, 16.0f);
    EXPECT_EQ (empty.deviceKeyStart, 2);
    EXPECT_TRUE (empty.keyBar.isEmpty());
    EXPECT_EQ (empty.keyScale, 1.0f);
}

TEST (FaceLayout, markingsAreEqualOnlyWhenEveryValueIs)
{
    face::Markings a;
    a.knobs.push_back ({ { 1.0f, 2.0f, 3.0f, 4.0f }, { 0.0f, 0.0f, 9.0f, 28.0f }, "BASS", 0, "preamp_meas1", std::vector<float> (40, 0.25f) });
    a.keys.push_back ({ { 5.0f, 5.0f, 34.0f, 34.0f }, {}, "HPF", true, true });
    a.labels.push_back ({ { 1.0f, 1.0f, 50.0f, 20.0f }, "MODE" });
    auto b = a;
    EXPECT_EQ (a, b);

    b.knobs[0].curve[17] = 0.2500001f;
    EXPECT_NE (a, b);
    b = a;
    b.keys[0].wordOnKey = false;
    EXPECT_NE (a, b);
    b = a;
    b.keyBar = { 0.0f, 0.0f, 1.0f, 1.0f };
    EXPECT_NE (a, b);
}

TEST (FaceLayout, boundsRoundEachValueToTheNearestHalvesToEven)
{
    EXPECT_EQ (face::roundedBounds ({ 606.5f, 365.5f, 76.5f, 77.5f }), juce::Rectangle<int> (606, 366, 76, 78));
    EXPECT_EQ (face::roundedBounds ({ 1167.8f, 604.5f, 74.0f, 36.0f }), juce::Rectangle<int> (1168, 604, 74, 36));
}

TEST (FaceLayout, aKeyWithoutAnAreaIsAHoleKeySquareOnItsCentre)
{
    auto places = cindral::facePlaces();
    EXPECT_EQ (face::holeKeyBounds (places, 0), juce::Rectangle<int> (1168, 604, 74, 36));
    EXPECT_EQ (face::holeKeyBounds (places, 5), juce::Rectangle<int> (1572, 604, 51, 36));

    // Each row: an undo rectangle with no area; the key becomes the 36 square on (1204.8, 622.5).
    for (const auto area : { juce::Rectangle<float> (1167.8f, 604.5f, 0.0f, 36.0f), juce::Rectangle<float> (1167.8f, 604.5f, 74.0f, 0.0f),
                             juce::Rectangle<float> (1167.8f, 604.5f, -74.0f, 36.0f), juce::Rectangle<float>() })
    {
        places.undo = area;
        EXPECT_EQ (face::holeKeyBounds (places, 0), juce::Rectangle<int> (1187, 604, 36, 36)) << area.toString();
    }
}

TEST (FaceLayout, filterKeysAreKeySizeSquaresUnlessTheyHaveASizeOfTheirOwn)
{
    Places places;
    places.keys = { juce::Point<float> (100.5f, 50.0f), juce::Point<float> (200.0f, 50.0f) };
    EXPECT_EQ (face::filterKeyBounds (places, 0), juce::Rectangle<int> (84, 33, 34, 34)); // 83.5 rounds to 84
    places.keyWidth = 41.0f;
    places.keyHeight = 20.0f;
    EXPECT_EQ (face::filterKeyBounds (places, 1), juce::Rectangle<int> (180, 40, 41, 20)); // 179.5 to 180
}

TEST (FaceLayout, aDoorTurnsAboutItsCentreAndTheEmblemHoldsItsOutlineWithAMargin)
{
    EXPECT_TRUE (face::doorTransform ({ 10.0f, 20.0f, 30.0f, 40.0f }, 0.0f).isIdentity());
    const auto turned = face::doorTransform ({ 10.0f, 20.0f, 30.0f, 40.0f }, juce::MathConstants<float>::halfPi);
    float x = 25.0f, y = 40.0f; // the centre stays
    turned.transformPoint (x, y);
    EXPECT_NEAR (x, 25.0f, 1e-4f);
    EXPECT_NEAR (y, 40.0f, 1e-4f);
    x = 35.0f, y = 40.0f; // a quarter turn takes the right-hand point below the centre
    turned.transformPoint (x, y);
    EXPECT_NEAR (x, 25.0f, 1e-4f);
    EXPECT_NEAR (y, 50.0f, 1e-4f);

    EXPECT_EQ (face::emblemBounds ({ { 10.2f, 20.7f }, { 50.5f, 22.0f }, { 30.0f, 60.3f } }), juce::Rectangle<int> (4, 14, 53, 53));
    EXPECT_TRUE (face::emblemBounds ({}).isEmpty());
}

TEST (FaceLayout, aTransparentStatusColourIsDerivedFromTheInk)
{
    face::Ink ink;
    ink.text = juce::Colour (0xFFB9A6FFu);
    Places places;
    EXPECT_EQ (face::statusColourOf (places, ink), juce::Colour (0xD9B9A6FFu)); // 255 × 0.85 = 216.75: 217
    ink.leastAlpha = 0.95f;
    EXPECT_EQ (face::statusColourOf (places, ink).getAlpha(), 242);
    ink.leastAlpha = 1.5f;
    EXPECT_EQ (face::statusColourOf (places, ink).getAlpha(), 255);
    places.statusColour = juce::Colour (0x01D6DAD2u);
    EXPECT_EQ (face::statusColourOf (places, ink), juce::Colour (0x01D6DAD2u));
    EXPECT_EQ (face::inkStatusColour (ink).getAlpha(), 255);

    places.limiterDoorText = nullptr;
    EXPECT_EQ (face::limiterDoorValue (places), "");
    places.limiterDoorText = "LIMIT";
    EXPECT_EQ (face::limiterDoorValue (places), "LIMIT");
}

TEST (FaceLayout, theEditionsGiveTheirFacesTheirConstants)
{
    struct Edition
    {
        const char* name;
        Places places;
        face::Look look;
        // drive; tones row; knob size, label top, text height, label shift; hole xs, y, key size;
        // undo, redo; register xs, width; doors fit; limiter text; status colour; preset label.
        juce::Rectangle<float> drive;
        face::Row tones;
        std::array<float, 4> toneValues;
        std::array<float, 6> holeXs;
        float holeY, holeKeySize;
        juce::Rectangle<float> undo, redo;
        std::array<float, 4> registerXs;
        float registerWidth;
        bool doorsFit;
        juce::String limiterText;
        juce::uint32 status;
        bool presetLabel;
        std::array<juce::uint32, 4> inkColours; // text, value, state, below
        juce::uint32 emblemTint;
    };
    const std::vector<Edition> editions {
        { "B", quor::facePlaces(), quor::faceLook(), { 401.5f, 801.5f, 97.0f, 97.0f }, {}, { 0.0f, 0.0f, 13.0f, 5.0f }, { 1232.0f, 1322.0f, 1399.0f, 1463.0f, 1527.0f, 1591.0f }, 719.0f, 36.0f, { 1192.0f, 701.0f, 80.0f, 36.0f }, { 1282.0f, 701.0f, 80.0f, 36.0f }, { 1372.0f, 1436.0f, 1500.0f, 1564.0f }, 54.0f, false, "", 0xFFD6DAD2u, true, { 0xFFD6DAD2u, 0xFFD6DAD2u, 0xFFFF8A3Du, 0x99000000u }, 0xFFD6DAD2u },
        { "C", fathomel::facePlaces(), fathomel::faceLook(), { 416.5f, 801.3f, 97.0f, 97.0f }, { 653.5f, 805.8f, 261.0f, 80.0f, 90.0f, 80.0f, 1.0f, true }, { 66.0f, 778.0f, 19.59375f, 0.0f }, { 1232.0f, 1322.0f, 1399.0f, 1463.0f, 1527.0f, 1591.0f }, 718.5f, 30.0f, { 1195.0f, 703.5f, 74.0f, 30.0f }, { 1285.0f, 703.5f, 74.0f, 30.0f }, { 1375.0f, 1439.0f, 1503.0f, 1567.0f }, 48.0f, true, "LIMIT", 0u, false, { 0xFFB9A6FFu, 0xFFA9B6CCu, 0xFFFF8A3Du, 0xAA000000u }, 0xFF9A7AFFu },
        { "D", cindral::facePlaces(), cindral::faceLook(), { 365.5f, 731.0f, 121.0f, 121.0f }, { 606.5f, 726.6f, 293.2f, 77.0f, 107.6f, 77.0f, 1.0f, false }, { 64.0f, 712.0f, 21.2265625f, 0.0f }, { 1204.8f, 1301.5f, 1384.0f, 1456.0f, 1526.5f, 1597.0f }, 622.5f, 36.0f, { 1167.8f, 604.5f, 74.0f, 36.0f }, { 1264.5f, 604.5f, 74.0f, 36.0f }, { 1358.5f, 1430.5f, 1501.0f, 1571.5f }, 51.0f, true, "LIMIT", 0u, false, { 0xFFB9A6FFu, 0xFFF2EFF8u, 0xFFFF8A3Du, 0xAA000000u }, 0xFF9A7AFFu },
    };

    for (const auto& e : editions)
    {
        const auto& p = e.places;
        EXPECT_EQ (p.drive, e.drive) << e.name;
        EXPECT_TRUE (p.tones.x == e.tones.x && p.tones.y == e.tones.y && p.tones.width == e.tones.width
                     && p.tones.height == e.tones.height && p.tones.pitch == e.tones.pitch && p.tones.itemWidth == e.tones.itemWidth
                     && p.tones.leastScale == e.tones.leastScale && p.tones.spread == e.tones.spread)
            << e.name;
        EXPECT_EQ ((std::array<float, 4> { p.toneKnobSize, p.toneLabelTop, p.toneTextHeight, p.toneLabelShift }), e.toneValues) << e.name;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (p.holes[i], juce::Point<float> (e.holeXs[i], e.holeY)) << e.name << " hole " << i;
        EXPECT_EQ (p.holeKeySize, e.holeKeySize) << e.name;
        EXPECT_EQ (p.undo, e.undo) << e.name;
        EXPECT_EQ (p.redo, e.redo) << e.name;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (p.registers[i], juce::Rectangle<float> (e.registerXs[i], e.undo.getY(), e.registerWidth, e.undo.getHeight()))
                << e.name << " register " << i;
        EXPECT_EQ (p.sliderCapAngle, juce::MathConstants<float>::halfPi) << e.name;
        EXPECT_EQ ((std::array<float, 4> { p.sliderCapLength, p.faderCapLength, p.faderCapSquash, p.lampDot }),
                   (std::array<float, 4> { 0.0f, 16.0f, 0.5f, 8.0f }))
            << e.name;
        EXPECT_EQ (p.doorsFit, e.doorsFit) << e.name;
        EXPECT_EQ (face::limiterDoorValue (p), e.limiterText) << e.name;
        EXPECT_EQ (p.readingPx, 21.2265625f) << e.name;
        EXPECT_TRUE (p.readingsFit && p.tunerStrip && p.tunerMenuOnClick) << e.name;
        EXPECT_EQ (p.statusColour.getARGB(), e.status) << e.name;
        EXPECT_EQ (p.presetLabel, e.presetLabel) << e.name;

        const auto& look = e.look;
        EXPECT_EQ (look.drivePointer, (face::KnobPointer { 0.3f, 0.66f, 0.06f })) << e.name;
        EXPECT_EQ (look.tonePointer, (face::KnobPointer { 0.3f, 0.64f, 0.07f })) << e.name;
        EXPECT_EQ (look.handLight.getARGB(), 0xCCFF8A3Du) << e.name;
        EXPECT_EQ ((std::array<juce::uint32, 4> { look.ink.text.getARGB(), look.ink.value.getARGB(), look.ink.state.getARGB(),
                                                  look.ink.below.getARGB() }),
                   e.inkColours)
            << e.name;
        EXPECT_EQ (look.ink.leastAlpha, 0.0f) << e.name;
        EXPECT_EQ (look.ink.above.getAlpha(), 0) << e.name;
        EXPECT_EQ (look.ink.weight, 0.0f) << e.name;
        EXPECT_EQ (look.emblemTint.getARGB(), e.emblemTint) << e.name;
        // Edition C's and D's status legends take the ink's text colour at alpha 217.
        EXPECT_EQ (face::statusColourOf (p, look.ink).getARGB(), e.status != 0 ? e.status : (e.inkColours[0] & 0x00FFFFFFu) | 0xD9000000u)
            << e.name;
    }
    EXPECT_EQ (cindral::facePlaces().tones.y, 726.59998f);
}
