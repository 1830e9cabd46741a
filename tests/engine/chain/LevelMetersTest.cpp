#include "chain/LevelMeters.h"

#include <gtest/gtest.h>

#include <vector>

using kestruneamp::LevelMeters;

TEST (LevelMeters, publishLevelsInDbfsAndLatchClipLampsUntilTaken)
{
    LevelMeters meters;
    std::vector<float> x (64, 0.0f);
    const float* channels[] = { x.data() };

    meters.measureInput (channels, 1, 64, false, false);
    EXPECT_EQ (meters.inputLevelDb.load(), -90.0f);

    x[10] = -1.0f; // exactly full scale is not a clip
    meters.measureInput (channels, 1, 64, false, false);
    EXPECT_EQ (meters.inputLevelDb.load(), 0.0f);
    EXPECT_FALSE (meters.inputClipLamp.load());

    x[11] = 1.01f;
    meters.measureInput (channels, 1, 64, false, false);
    x[11] = 0.5f;
    meters.measureInput (channels, 1, 64, false, false);
    EXPECT_TRUE (meters.inputClipLamp.exchange (false)); // latched until a reader takes it
    EXPECT_FALSE (meters.inputClipLamp.exchange (false));

    // A buffer marked clear reads as silence.
    meters.measureInput (channels, 1, 64, true, false);
    EXPECT_EQ (meters.inputLevelDb.load(), -90.0f);

    meters.limiterGainReduction = -0.5f;
    meters.measureOutput (channels, 1, 64);
    EXPECT_TRUE (meters.limiterLamp.load());
    EXPECT_NEAR (meters.outputLevelDb.load(), 0.0f, 1e-6f);
    meters.measureOutput (nullptr, 0, 64);
    EXPECT_EQ (meters.outputLevelDb.load(), -90.0f);
}

TEST (LevelMeters, theGateLampFiresWhenTheGateCutsASignalAboveItsThreshold)
{
    LevelMeters meters;
    std::atomic<float> threshold { -40.0f };
    meters.inputLevelDb = -30.0f;
    meters.measureGate (0.95f, &threshold);
    EXPECT_FALSE (meters.gateCutLamp.load());
    meters.measureGate (0.5f, &threshold);
    EXPECT_TRUE (meters.gateCutLamp.load());
    EXPECT_NEAR (meters.gateGainDb.load(), -6.0206f, 1e-3f);
    meters.measureGate (0.0f, &threshold);
    EXPECT_EQ (meters.gateGainDb.load(), -90.0f);
}

TEST (LevelMeters, sceneInputsRiseOnlyWhileTheViewIsLitAndStartAgainWhenTaken)
{
    LevelMeters meters;
    meters.prepareScene (48000.0);
    std::vector<float> x (480, 0.0f);
    x[240] = 0.8f; // a click: an onset
    const float* channels[] = { x.data() };

    meters.measureInput (channels, 1, 480, false, false);
    EXPECT_EQ (meters.sceneInputPeak.load(), -1.0f);

    meters.measureInput (channels, 1, 480, false, true);
    EXPECT_EQ (meters.sceneInputPeak.exchange (-1.0f), 0.8f);
    EXPECT_GT (meters.sceneInputOnset.exchange (-1.0f), 1.0f);

    meters.measureInput (nullptr, 0, 480, false, true); // a call without channels: onset 1
    EXPECT_EQ (meters.sceneInputOnset.load(), 1.0f);
}
