#include "cabir/synth/ForEachBin.h"
#include "cabir/synth/Heard.h"
#include "cabir/synth/Render.h"
#include "cabir/synth/RenderContext.h"

#include "HandMadeCabs.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <thread>

using namespace cabir::synth;

namespace
{
double peakOf (const std::vector<double>& samples)
{
    double peak = 0.0;
    for (const double s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}

// A record without fade whose output is the whole transform.
Cab wholeTransform (Cab cab, std::uint32_t n)
{
    cab.lengthMs = n * 1000.0 / cab.sampleRate;
    cab.tailFadeMs = 0.0;
    return cab;
}

std::uint64_t fnv1a (const std::vector<double>& samples, std::uint64_t h = 14695981039346656037ull)
{
    for (const double s : samples)
    {
        unsigned char bytes[sizeof (double)];
        std::memcpy (bytes, &s, sizeof (double));
        for (const unsigned char b : bytes)
            h = (h ^ b) * 1099511628211ull;
    }
    return h;
}
} // namespace

TEST (Render, givesZerosForABoxWithoutDrivers)
{
    Cab cab;
    cab.lengthMs = 100.0;
    EXPECT_EQ (render (cab, 8192), std::vector<double> (8192, 0.0));
}

TEST (Render, givesNothingForALengthUnderHalfASampleAndRefusesANegativeOne)
{
    Cab cab = handmade::sealedBox (1, 0);
    cab.lengthMs = 0.01;
    EXPECT_TRUE (render (cab, 256).empty());
    cab.lengthMs = -1.0;
    EXPECT_THROW (render (cab, 256), std::length_error);
}

TEST (Render, cutsToItsLengthAndFadesTheEndWithAHalfRaisedCosine)
{
    const Cab faded = handmade::sealedBox (1); // 100 ms, 15 ms fade
    Cab unfaded = faded;
    unfaded.tailFadeMs = 0.0;
    const auto out = render (faded, 8192);
    const auto raw = render (unfaded, 8192);
    ASSERT_EQ (out.size(), 4800u);
    ASSERT_EQ (raw.size(), 4800u);
    for (std::size_t i = 0; i <= 4080; ++i)
        ASSERT_EQ (out[i], raw[i]) << i;
    EXPECT_EQ (out[4799], (0.5 + 0.5 * std::cos (std::numbers::pi * 719.0 / 720.0)) * raw[4799]);
    EXPECT_EQ (out[4440], (0.5 + 0.5 * std::cos (std::numbers::pi * 360.0 / 720.0)) * raw[4440]);
}

TEST (Render, growsTheTransformForARoomsTailOnlyAboveItsSmallSize)
{
    Cab cab = handmade::sealedBox (1, 0);
    cab.roomWidthM = 4.0;
    cab.roomLengthM = 5.0;
    cab.roomHeightM = 2.8;
    cab.lengthMs = 500.0;
    EXPECT_EQ (render (cab, 16384).size(), 24000u); // 26400 > 16384: n becomes 32768
    EXPECT_EQ (render (cab, 8192).size(), 8192u);
    cab.roomWidthM = 0.0;
    EXPECT_EQ (render (cab, 16384).size(), 16384u);
}

TEST (Render, startsAtTheFirstArrivalOrWhereTheRenderJobSaysSo)
{
    const std::uint32_t n = 8192;
    Cab cab = wholeTransform (handmade::sealedBox (1, 0), n);
    cab.micDistanceM = 1.0;
    cab.micX = 0.0;
    cab.micTiltDeg = 0.0;
    const auto first = render (cab, n);

    // The sound comes in at once: the peak within the first millisecond.
    const auto peakAt = std::max_element (first.begin(), first.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); }) - first.begin();
    EXPECT_LT (peakAt, 48);

    // Starting 10 samples before the first arrival moves everything 10 samples in.
    const double t0 = prepareRender (cab, n).timeOrigin;
    EXPECT_NEAR (t0, (1.0 + cab.coneDepthFraction * cab.effectiveRadiusM * (1.0 - 1.0 / 14.0)) / 343.0, 1e-4);
    cab.firstArrivalS = t0 - 10.0 / cab.sampleRate;
    const auto later = render (cab, n);
    const double peak = peakOf (first);
    for (std::uint32_t i = 0; i + 10 < n; ++i)
        ASSERT_NEAR (later[i + 10], first[i], 1e-9 * peak) << i;
}

TEST (Render, tiltsTheMicrophoneTowardTheFirstDriversCentre)
{
    struct Case
    {
        double micX, micY, tilt, axisX, axisY;
    };
    const double s = std::sin (35.0 * std::numbers::pi / 180.0);
    for (const Case& c : { Case { 0.0, 0.0, 35.0, -s, 0.0 }, Case { 0.5, 0.0, 35.0, -s, 0.0 }, Case { -0.5, 0.0, 35.0, s, 0.0 },
                           Case { 0.0, -0.5, 35.0, 0.0, s }, Case { 0.5, 0.0, 0.0, 0.0, 0.0 } })
    {
        Cab cab = handmade::sealedBox (2, 0);
        cab.micX = c.micX;
        cab.micY = c.micY;
        cab.micTiltDeg = c.tilt;
        const auto context = prepareRender (cab, 64);
        EXPECT_NEAR (context.mic.axis.x, c.axisX, 1e-15) << c.micX << " " << c.micY;
        EXPECT_NEAR (context.mic.axis.y, c.axisY, 1e-15) << c.micX << " " << c.micY;
        EXPECT_NEAR (context.mic.axis.z, -std::cos (c.tilt * std::numbers::pi / 180.0), 1e-15);
        EXPECT_NEAR (context.mic.pos.x, cab.driverXy[0].x + c.micX * cab.effectiveRadiusM, 1e-15);
    }
}

TEST (Render, hearsACardioidOnAxisBehindAndAFigureEight)
{
    Cab cab;
    cab.offAxisDb = 6.0;
    cab.offAxisHz = 8000.0;
    const Microphone mic { { 0.0, 0.0, 0.1 }, { 0.0, 0.0, -1.0 } };
    for (const double f : { 200.0, 2000.0, 12000.0 })
    {
        const double r = 0.1;
        const std::complex<double> x = 0.55 / std::complex<double> (0.0, (r + 0.02) * 2.0 * std::numbers::pi * f / 343.0);
        const double y = std::clamp (std::log2 (f / 1000.0) / 3.0, 0.0, 1.0);
        // On its axis the pattern is 0.5 + 0.5 (1 + X), without off-axis loss.
        const std::complex<double> onAxis = heard (cab, mic, { 0.0, 0.0, -r }, f);
        EXPECT_NEAR (std::abs (onAxis - (1.0 + 0.5 * x)), 0.0, 1e-12) << f;
        const std::complex<double> behind = heard (cab, mic, { 0.0, 0.0, r }, f);
        EXPECT_NEAR (std::abs (behind - (-0.5 * x * std::pow (10.0, -0.25 * 6.0 * 6.0 * y / 20.0))), 0.0, 1e-12) << f;

        // A source at 90 degrees loses offAxisDb at and above offAxisHz, none up to 1 kHz.
        const std::complex<double> side = heard (cab, mic, { r, 0.0, 0.0 }, f);
        EXPECT_NEAR (std::abs (side), 0.5 * std::pow (10.0, -6.0 * y / 20.0), 1e-12) << f;

        Cab figure8 = cab;
        figure8.figure8 = true;
        const Vec3 slanted { 0.06, 0.0, -0.08 };
        const std::complex<double> eight = heard (figure8, mic, slanted, f);
        const std::complex<double> xs = 0.55 / std::complex<double> (0.0, (0.1 + 0.02) * 2.0 * std::numbers::pi * f / 343.0);
        EXPECT_NEAR (std::abs (eight - (1.0 + xs) * 0.8), 0.0, 1e-12) << f;
        figure8.offAxisDb = 20.0;
        figure8.offAxisHz = 2000.0;
        EXPECT_EQ (heard (figure8, mic, slanted, f), eight);
    }
}

TEST (Render, proximityStopsGrowingBelowItsCorner)
{
    Cab cab;
    cab.proximityCornerHz = 100.0;
    const Microphone mic { { 0.0, 0.0, 0.05 }, { 0.0, 0.0, -1.0 } };
    // Far below the corner the proximity term tends to a constant instead of growing as 1/f.
    const double at10 = std::abs (heard (cab, mic, { 0.0, 0.0, -0.05 }, 10.0) - 1.0);
    const double at5 = std::abs (heard (cab, mic, { 0.0, 0.0, -0.05 }, 5.0) - 1.0);
    EXPECT_NEAR (at5 / at10, 1.0, 0.01);
    cab.proximityCornerHz = 0.0;
    EXPECT_NEAR (std::abs (heard (cab, mic, { 0.0, 0.0, -0.05 }, 5.0) - 1.0) / std::abs (heard (cab, mic, { 0.0, 0.0, -0.05 }, 10.0) - 1.0), 2.0, 1e-9);
}

// Every term through the render's fast road against the formulas as written, and the same bits
// whatever the number of tasks.
TEST (Render, matchesTheReferenceBinsAndIgnoresTheTaskCount)
{
    Cab halfBack = handmade::everyTerm (2);
    halfBack.ported = false;
    halfBack.openBack = halfBack.halfBack = true;
    halfBack.backWallM = 0.4;
    halfBack.backWallReflection = 0.6;
    Cab figure8 = handmade::everyTerm (1);
    figure8.figure8 = true;
    figure8.micTopCornerHz = 9000.0;
    figure8.hornLevelGiven = false;
    figure8.floorReflection = 0.0;
    figure8.echoOrder = 1;
    figure8.micY = -0.4;
    Cab areaPort = handmade::everyTerm (4);
    areaPort.coneFixedMassFraction = 0.0;
    areaPort.coneDecoupleFloor = 0.0;
    areaPort.portRear = true;
    Cab sealed = handmade::sealedBox (4);

    for (const Cab& cab : { sealed, handmade::everyTerm (4), handmade::openInRoom (2), halfBack, figure8, areaPort })
    {
        const std::uint32_t n = 2048;
        const auto reference = render (cab, n, RenderOptions { 1, true });
        const auto one = render (cab, n, RenderOptions { 1, false });
        ASSERT_EQ (one.size(), reference.size());
        const double peak = peakOf (reference);
        ASSERT_GT (peak, 0.0);
        ASSERT_TRUE (std::isfinite (peak));
        for (std::size_t i = 0; i < one.size(); ++i)
            ASSERT_NEAR (one[i], reference[i], 1e-9 * peak) << i;
        for (const std::int32_t tasks : { 2, 3, 4 })
            EXPECT_EQ (render (cab, n, RenderOptions { tasks, false }), one) << tasks;
        EXPECT_EQ (render (cab, n, RenderOptions { 4, true }), reference);
    }
}

// A regression guard over three whole renders. When a change to the model is meant to change its
// output, check the change by ear and by the physics tests, then paste the new value printed here.
TEST (Render, keepsItsOutputForThreeHandMadeCabinets)
{
    std::uint64_t h = fnv1a (render (handmade::sealedBox (1), 8192));
    h = fnv1a (render (handmade::everyTerm (4), 8192), h);
    h = fnv1a (render (handmade::openInRoom (2), 8192), h);
    EXPECT_EQ (h, 0x71f8d0845e00edb9ull) << std::hex << "0x" << h;
}

TEST (ForEachBin, splitsTheBinsIntoTheTasksRanges)
{
    for (const std::int32_t tasks : { 1, 2, 3, 4, 9 })
    {
        std::mutex lock;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        std::vector<int> seen (4097, 0);
        forEachBin (
            4097, [&] (std::uint32_t begin, std::uint32_t end) {
                const std::lock_guard<std::mutex> guard (lock);
                ranges.push_back ({ begin, end });
                for (std::uint32_t k = begin; k < end; ++k)
                    ++seen[k];
            },
            tasks);
        EXPECT_EQ (seen[0], 0);
        for (std::uint32_t k = 1; k < 4097; ++k)
            ASSERT_EQ (seen[k], 1) << k;
        const auto count = static_cast<std::uint32_t> (std::min (tasks, 4));
        EXPECT_EQ (ranges.size(), count);
        const std::uint32_t chunk = (4097 + count - 2) / count;
        for (const auto& [begin, end] : ranges)
            EXPECT_TRUE ((begin - 1) % chunk == 0 && (end == 4097 || end - begin == chunk)) << begin << " " << end;
    }
}

TEST (ForEachBin, rethrowsATasksFailureOnTheCallingThread)
{
    std::atomic<int> ran { 0 };
    EXPECT_THROW (forEachBin (
                      1025, [&] (std::uint32_t begin, std::uint32_t) {
                          ++ran;
                          if (begin > 1)
                              throw std::runtime_error ("bin");
                      },
                      4),
                  std::runtime_error);
    EXPECT_EQ (ran.load(), 4);
}

TEST (ForEachBin, countsTheCpusThisProcessMayRunOnAtMostFour)
{
    cpu_set_t all;
    ASSERT_EQ (sched_getaffinity (0, sizeof (all), &all), 0);
    EXPECT_EQ (binTaskCount(), std::clamp (CPU_COUNT (&all), 1, 4));

    // A thread pinned to fewer CPUs than the machine has gets that many tasks.
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
        if (CPU_ISSET (c, &all))
            cpus.push_back (c);
    std::int32_t pinnedOne = 0, pinnedTwo = 0;
    std::thread ([&] {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET (cpus[0], &set);
        if (pthread_setaffinity_np (pthread_self(), sizeof (set), &set) == 0)
            pinnedOne = binTaskCount();
        if (cpus.size() > 1)
        {
            CPU_SET (cpus[1], &set);
            if (pthread_setaffinity_np (pthread_self(), sizeof (set), &set) == 0)
                pinnedTwo = binTaskCount();
        }
    }).join();
    EXPECT_EQ (pinnedOne, 1);
    if (cpus.size() > 1)
    {
        EXPECT_EQ (pinnedTwo, 2);
    }
}
