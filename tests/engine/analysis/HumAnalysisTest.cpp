#include "analysis/HumAnalysis.h"

#include <gtest/gtest.h>

using kestruneamp::HumAnalysis;

TEST (HumAnalysis, aPreparationCopiesTheSettingsAndClearsWhatItOwns)
{
    struct Case
    {
        float upTo;
        float upperHz;
        int harmonics;
    };
    for (const auto& c : { Case { 2000.0f, 2080.0f, 128 }, Case { 1200.0f, 2000.0f, 24 }, Case { 600.0f, 2000.0f, 24 } })
    {
        HumAnalysis hum;
        hum.mode = 2;
        hum.detectedMains = 50;
        hum.learn.command = 1;
        hum.learn.quietMs = 200.0f;
        hum.learn.flagA = true;
        hum.prepare (0.5f, 3.0f, c.upTo);
        EXPECT_EQ (hum.upperHz, c.upperHz) << c.upTo;
        EXPECT_EQ (hum.harmonicCount, c.harmonics);
        EXPECT_EQ (hum.widthPlayingHz, 0.5f);
        EXPECT_EQ (hum.widthQuietHz, 3.0f);
        EXPECT_EQ (hum.mode, -1);
        EXPECT_EQ (hum.detectedMains, 0);
        EXPECT_EQ (hum.reservedLevelDb, -200.0f);
        EXPECT_FALSE (hum.learn.flagA);
        EXPECT_EQ (hum.learn.quietMs, -1.0f);
        EXPECT_EQ (hum.learn.command, 1); // the learner's own
        EXPECT_EQ (hum.learn.resultType, -1);
        EXPECT_EQ (hum.learn.generation, 0);
    }

    // Settings that were never set leave the copies alone; one set setting copies all three.
    HumAnalysis hum;
    hum.prepare (-1.0f, -1.0f, -1.0f);
    EXPECT_EQ (hum.upperHz, 0.0f);
    EXPECT_EQ (hum.harmonicCount, 0);
    hum.prepare (-1.0f, -1.0f, 2000.0f);
    EXPECT_EQ (hum.upperHz, 2080.0f);
    EXPECT_EQ (hum.widthQuietHz, -1.0f);
}
