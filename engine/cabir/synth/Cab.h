#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cabir::synth
{
// One microphone of a cabinet description together with the description's cabinet choices: what
// the physical model needs of the description besides the recipe. The microphone's on switch is
// not here; the render job decides which microphones it renders.
struct Pair
{
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0; // metres
    bool horn = false;
    std::string model;      // such as "sm57"
    double angle = 0.0;     // degrees
    double hornDb = 0.0;    // horn level trim
    std::int32_t back = -1; // -1 the box's own, 0 closed, 1 ported, 2 open, 3 half
    std::string speaker;    // empty: the box's own
    bool wall = false;
    std::string cone; // such as "paper"; empty: the speaker's own
    std::string room; // empty: none

    bool operator== (const Pair&) const = default;
};

// One triple of a band list. The third value belongs to the list: a gain in dB for the equaliser
// lists, a signed level for the mode lists.
struct Band
{
    double freqHz = 0.0;
    double q = 0.0;
    double value = 0.0;

    bool operator== (const Band&) const = default;
};

// One breakup mode of one driver's cone.
struct ConeMode
{
    double freqHz = 0.0;
    double q = 0.0;
    double residue = 0.0;            // signed amplitude against the piston motion
    std::int32_t radialOrder = 0;    // 0 to 6
    std::int32_t azimuthalOrder = 0; // 0 to 3; 0 is axisymmetric
    double azimuth = 0.0;            // radians, 0 to 2 pi
    double phase = 0.0;              // 0 to pi
    double asymmetry = 0.0;          // plus or minus "mode_asymmetry_eps", or 0

    bool operator== (const ConeMode&) const = default;
};

// A point on the baffle, metres from its centre, x right, y up.
struct Xy
{
    double x = 0.0;
    double y = 0.0;

    bool operator== (const Xy&) const = default;
};

// Everything the physical model renders one microphone on one cabinet from. Lengths are metres,
// frequencies Hz, levels dB unless a field says gain (linear). Built per microphone by makeCab and
// not shared; only firstArrivalS may change afterwards, set by the render job.
struct Cab
{
    std::vector<Xy> driverXy; // one entry per driver
    double effectiveRadiusM = 0.105;
    double coneDepthFraction = 0.25; // of the radius
    double baffleWidthM = 0.6;
    double baffleHeightM = 0.6;
    bool ported = false;
    bool openBack = false;
    double openBackLowpassHz = 150.0;
    double openBackLoss = 0.48;
    bool halfBack = false;
    double halfBackClosedFraction = 0.5;
    double halfBackQ = 1.2;
    bool openBackFullBelowStep = false;
    double backWallM = 0.0;           // the wall behind the box
    double backWallReflection = 0.0;  // share of the back's sound the wall gives back
    double openBackCavityShare = 1.0; // share of the cavity modes kept with an open back
    double boxQ = 1.0;                // factor on a sealed box's Q
    double openQ = 1.0;               // an open back's Q against the cone's free air
    double echoGain = 0.0;            // the box's echo out through the cone, as written (no dB)
    double echoLowHz = 300.0;
    double echoHighHz = 3000.0;
    std::int32_t echoOrder = 3; // 1, 3 or 7
    double tsFsHz = 50.0;       // the driver's resonance
    double tsQts = 0.4;
    double tsVasLitres = 30.0;
    double chamberLitres = 60.0;
    double chamberDrivers = 1.0; // drivers per chamber
    double chamberCount = 1.0;
    double fbHz = 45.0; // port tuning
    double portLossQ = 8.0;
    bool portRear = false;
    bool hornLevelGiven = false; // "horn_at_mic_db" is present
    double coneFixedMassFraction = 0.0;
    double coilCornerHz = 0.0;
    double proximityStrength = 1.0;
    double proximityCornerHz = 0.0; // where proximity stops growing; 0: never
    double micTopCornerHz = 0.0;
    double baffleDepthM = 0.4; // the box's depth
    bool figure8 = false;
    double portX = 0.0; // the port's centre on the baffle
    double portY = 0.0;
    double portAreaCm2 = 150.0; // already times 0.35 when portRear
    double portLeakLowpassHz = 700.0;
    double wooferLowpassHz = 5000.0; // the cone's knee
    double wooferEnvelopeQ = 0.707;
    double coneDecoupleHz = 1200.0; // where the cone's outer part lets go
    double wooferLowpass2Hz = 0.0;  // the cliff past the knee
    double wooferLowpass2Q = 0.707;

    // The cap's shelf past the cone's cliff.
    struct CapTop
    {
        double gain = 0.0;
        double fromHz = 8500.0;
        double toHz = 11000.0;
        double q = 0.707;

        bool operator== (const CapTop&) const = default;
    };
    CapTop capTop;

    // The top's ringing tail.
    struct TailTop
    {
        double gain = 0.0;
        double hz = 4000.0;
        double ms = 12.0;

        bool operator== (const TailTop&) const = default;
    };
    TailTop tailTop;

    // The box's ringing tail.
    struct BoxTail
    {
        double gain = 0.0;
        double openGain = 0.0;
        double lowHz = 400.0;
        double highHz = 2000.0;
        double ms = 12.0;

        bool operator== (const BoxTail&) const = default;
    };
    BoxTail boxTail;

    double coneDecoupleFloor = 0.0; // share of the outer cone's motion kept, scattered in time
    double coneFloorJitterMs = 0.3;
    double coneFloorLowpassHz = 5000.0;             // wooferLowpassHz when the recipe gives none above 0
    std::vector<std::vector<ConeMode>> driverModes; // one list per driver
    std::vector<double> driverGains;                // one linear sensitivity gain per driver
    std::vector<Band> bodyEq;                       // f, Q, dB
    std::vector<Band> cavityModes;                  // f, Q, level
    std::vector<Band> panelModes;                   // f, Q, level
    bool hornPresent = false;
    double hornX = 0.0;
    double hornY = 0.0;
    double hornCrossoverHz = 4000.0;
    double hornFilterQ = 0.707;
    double hornLevelDb = 0.0; // the horn's level at the microphone
    double hornLowpassHz = 17000.0;
    double hornExtraDepthM = 0.04;
    std::vector<Band> hornResponseEq; // f, Q, dB
    double diffractionDb = -24.0;
    double diffractionLowpassHz = 4000.0;
    double micHighpassHz = 35.0;
    double micLowpassHz = 12000.0;
    double offAxisDb = 4.0;          // a capsule's top heard off its axis, under the pattern at 90 degrees
    double offAxisHz = 8000.0;       // by which all of offAxisDb applies
    std::vector<Band> micPresenceEq; // f, Q, dB
    double micDistanceM = 0.05;
    double micX = 0.0;                // offset from the first driver's centre, in effective radii
    double micY = 0.0;                // same unit
    double micTiltDeg = 0.0;          // tilt of the microphone's axis
    double recipeMicDistanceM = 0.05; // the recipe's own microphone place, kept for the horn level
    double recipeMicOffset = 0.0;
    double recipeMicTiltDeg = 0.0;
    double baffleStepDepthDb = 0.5;
    double floorGapM = 0.0;       // the floor under the box's bottom
    double floorReflection = 0.0; // level of a source's image under the floor
    double roomWidthM = 0.0;      // 0: no room
    double roomLengthM = 0.0;
    double roomHeightM = 0.0;
    double roomBackM = 1.0;
    double roomSideM = 0.0;
    double roomAbsorption = 0.3;
    double roomAbsorptionHigh = 0.3; // roomAbsorption when the recipe gives none
    double roomTail = 1.0;
    double lengthMs = 200.0; // impulse-response length
    double tailFadeMs = 30.0;
    double firstArrivalS = -1.0; // negative: start at this microphone's first arrival
    double sampleRate = 48000.0;

    bool operator== (const Cab&) const = default;
};
} // namespace cabir::synth
