#include "capture/NamStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using wendmark::nam::NamStage;

TEST (NamStage, matchesModelRatesToHostRates)
{
    const struct
    {
        double host, model;
        double modelRate;
        bool resample;
        int latency;
    } cases[] = {
        { 48000.0, 48000.0, 48000.0, false, 0 },
        { 48000.0, 48000.3, 48000.3, false, 0 },
        { 48000.0, 0.0, 48000.0, false, 0 },
        { 48000.0, -1.0, 48000.0, false, 0 },
        { 44100.0, 48000.0, 48000.0, true, 61 }, // 44100 × 32 / 48000 + 32 = 61.4
        { 44100.0, 0.0, 48000.0, true, 61 },
        { 96000.0, 48000.0, 48000.0, true, 96 },
        { 88200.0, 48000.0, 48000.0, true, 91 }, // 90.8
        { 47999.0, 48000.0, 48000.0, true, 64 },
        { 48000.4, 48000.0, 48000.0, false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto match = NamStage::rateMatch (c.host, c.model);
        EXPECT_EQ (match.modelRate, c.modelRate) << c.host << " " << c.model;
        EXPECT_EQ (match.resample, c.resample) << c.host << " " << c.model;
        EXPECT_EQ (match.latency, c.latency) << c.host << " " << c.model;
    }
}

TEST (NamStage, acceptsOnlyModelRatesWithinHalfAHertzOf48k)
{
    for (const double rate : { 48000.0, 48000.4, 47999.5, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_TRUE (NamStage::acceptsModelRate (rate)) << rate;
    for (const double rate : { 48000.6, 47999.4, 44100.0, 96000.0, std::numeric_limits<double>::infinity() })
        EXPECT_FALSE (NamStage::acceptsModelRate (rate)) << rate;
}

TEST (NamStage, reportsTheLargestLatencyAnAcceptedModelCanHave)
{
    EXPECT_EQ (NamStage::maxLatencySamples (96000.0), 96);
    EXPECT_EQ (NamStage::maxLatencySamples (44100.0), 61);
    EXPECT_EQ (NamStage::maxLatencySamples (192000.0), 160);
    for (const double host : { 44100.0, 88200.0, 96000.0, 192000.0 })
        for (const double model : { 47999.5, 48000.0, 48000.5 })
            EXPECT_LE (NamStage::rateMatch (host, model).latency, NamStage::maxLatencySamples (host));
}
