#include "cabir/synth/CabParameters.h"

#include <gtest/gtest.h>

using namespace cabir::synth;

namespace
{
const Table& smallTable()
{
    static const Table table = parseTable ("[defaults]\nback_wall_m = 0.4\nts = 40, 0.4, 100\n"
                                           "[mic-a]\nmic_highpass_hz = 80\n"
                                           "[mic-b]\nmic_highpass_hz = 30\n"
                                           "[pos-cap]\nmic_distance_m = 0.05\nmic_radial_offset_fraction = 0.2\nmic_axis_tilt_deg = 10\n"
                                           "[sealed cap]\ninherit = defaults, mic-a, pos-cap\nalignment = sealed\nbaffle = 0.6, 0.5, 0.4\n"
                                           "driver_xy = 0/0\nhorn_xy = 0/0.2\nhorn_at_mic_db = -10\n"
                                           "[ported cap]\ninherit = defaults, mic-a\nalignment = ported\nport_face = rear\n"
                                           "fb_hz = 48\nequivalent_port_xy = 0.1/-0.2\n"
                                           "[open cap]\ninherit = defaults\nalignment = open\n"
                                           "[roomy cap]\ninherit = defaults\nroom_width_m = 5\nroom_back_m = 2\n",
                                           {});
    return table;
}

Pair pairOf (std::int32_t back = -1, bool wall = false)
{
    Pair pair;
    pair.x = 0.5;
    pair.y = -0.25;
    pair.distance = 0.12;
    pair.angle = 20.0;
    pair.horn = true;
    pair.back = back;
    pair.wall = wall;
    return pair;
}
} // namespace

TEST (MakeCab, placesTheMicrophoneWhereThePairSaysAndKeepsTheRecipesPlaceForTheHorn)
{
    auto pair = pairOf();
    pair.model = "b";
    pair.hornDb = 2.5;
    const auto cab = makeCab (smallTable(), "sealed", pair);
    EXPECT_EQ (cab.micX, 0.5);
    EXPECT_EQ (cab.micY, -0.25);
    EXPECT_EQ (cab.micDistanceM, 0.12);
    EXPECT_EQ (cab.micTiltDeg, 20.0);
    EXPECT_EQ (cab.recipeMicDistanceM, 0.05);
    EXPECT_EQ (cab.recipeMicOffset, 0.2);
    EXPECT_EQ (cab.recipeMicTiltDeg, 10.0);
    EXPECT_EQ (cab.micHighpassHz, 30.0); // the pair's microphone over the box's
    EXPECT_EQ (cab.hornLevelDb, -7.5);
    EXPECT_TRUE (cab.hornPresent);
    EXPECT_EQ (cab.sampleRate, 48000.0);
    EXPECT_EQ (cab.firstArrivalS, -1.0);

    pair.horn = false;
    pair.model = "unknown";
    const auto quiet = makeCab (smallTable(), "sealed", pair);
    EXPECT_FALSE (quiet.hornPresent);
    EXPECT_EQ (quiet.micHighpassHz, 80.0); // no such microphone: the box's own stays
}

TEST (MakeCab, theBackOfThePairOverridesTheBoxsOwn)
{
    const struct
    {
        const char* box;
        std::int32_t back;
        bool ported, open, half, rear;
        double portX, portY, fbHz;
    } cases[] {
        { "sealed", -1, false, false, false, false, 0.0, 0.0, 45.0 },
        { "sealed", 0, false, false, false, false, 0.0, 0.0, 45.0 },
        { "sealed", 2, false, true, false, false, 0.0, 0.0, 45.0 },
        { "sealed", 3, false, true, true, false, 0.0, 0.0, 45.0 },
        { "sealed", 7, false, false, false, false, 0.0, 0.0, 45.0 },
        // A port near the bottom edge, tuned to 0.85 of the resonance within 35..55 Hz.
        { "sealed", 1, true, false, false, false, 0.0, 0.045 - 0.25, 35.0 },
        { "open", 1, true, false, false, false, 0.0, 0.045 - 0.3, 35.0 },
        // A ported box keeps its own port, rear face and all.
        { "ported", 1, true, false, false, true, 0.1, -0.2, 48.0 },
        { "ported", 0, false, false, false, true, 0.1, -0.2, 48.0 },
        { "ported", 2, false, true, false, true, 0.1, -0.2, 48.0 },
        { "open", -1, false, true, false, false, 0.0, 0.0, 45.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.box) + " back " + std::to_string (c.back));
        const auto cab = makeCab (smallTable(), c.box, pairOf (c.back));
        EXPECT_EQ (cab.ported, c.ported);
        EXPECT_EQ (cab.openBack, c.open);
        EXPECT_EQ (cab.halfBack, c.half);
        EXPECT_EQ (cab.portRear, c.rear);
        EXPECT_DOUBLE_EQ (cab.portX, c.portX);
        EXPECT_DOUBLE_EQ (cab.portY, c.portY);
        EXPECT_DOUBLE_EQ (cab.fbHz, c.fbHz);
    }
}

TEST (MakeCab, theWallIsHeardOnlyWhenSwitchedOnAndInARoomBecomesItsBack)
{
    EXPECT_EQ (makeCab (smallTable(), "sealed", pairOf (-1, true)).backWallM, 0.4);
    EXPECT_EQ (makeCab (smallTable(), "sealed", pairOf (-1, false)).backWallM, 0.0);

    const auto roomOn = makeCab (smallTable(), "roomy", pairOf (-1, true));
    EXPECT_EQ (roomOn.backWallM, 0.0);
    EXPECT_EQ (roomOn.roomBackM, 0.4);
    const auto roomOff = makeCab (smallTable(), "roomy", pairOf (-1, false));
    EXPECT_EQ (roomOff.backWallM, 0.0);
    EXPECT_EQ (roomOff.roomBackM, 2.0);
}

TEST (MakeCab, aBoxThatNoSectionNamesTakesEveryDefault)
{
    Pair pair;
    auto expected = Cab {};
    expected.micDistanceM = 0.0;
    EXPECT_EQ (makeCab (smallTable(), "no such box", pair), expected);
    EXPECT_EQ (makeCab ({}, "", pair), expected);
}
