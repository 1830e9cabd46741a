#pragma once

#include "windscreen/GpuTimerRing.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

// How the scenes' renderers time their frames, for their tests: with the GPU's timer queries, four
// at most in flight, or without them on the CPU, every sixtieth frame.
namespace kestrune::testing
{
// The frames a renderer's test draws, setting its frame counter, to see that without timer queries
// the CPU times every sixtieth frame: the first and the sixtieth are timed; between them each
// divisor of sixty (which a period dividing sixty would time) and 59 are not, and a period that
// does not divide sixty leaves the sixtieth untimed. These fourteen stand for all sixty-one.
constexpr std::uint64_t cpuTimingFrames[] { 0, 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 59, 60 };

// Checks the frame times a renderer without timer queries reported for cpuTimingFrames, in their
// order: the first frame timed, the frames up to the sixtieth keeping its time, the sixtieth timed
// again.
inline void expectCpuTimedEverySixtiethFrame (const std::vector<float>& frameMs)
{
    ASSERT_EQ (frameMs.size(), std::size (cpuTimingFrames));
    EXPECT_GE (frameMs[0], 0.0f);
    for (std::size_t i = 1; i + 1 < frameMs.size(); ++i)
        EXPECT_EQ (frameMs[i], frameMs[0]) << "frame " << cpuTimingFrames[i];
    EXPECT_NE (frameMs.back(), frameMs[0]);
}

// Puts all four of the ring's queries out, none finished (names that never ran a query have no
// result), the next frame's at 2: a frame then finds no query to begin. GL thread.
inline void putAllQueriesOut (kestruneamp::tallowby::GpuTimerRing& timer)
{
    using namespace juce::gl;
    glDeleteQueries (4, timer.queries.data());
    glGenQueries (4, timer.queries.data());
    timer.inFlight = 4;
    timer.next = 2;
}
} // namespace kestrune::testing
