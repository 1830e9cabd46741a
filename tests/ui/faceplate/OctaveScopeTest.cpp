#include "FaceplateTestProcessor.h"
#include "faceplate/OctaveScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kestrune::testing::chainProduct;
using kestruneamp::OctaveScope;

namespace
{
struct Scope
{
    kestruneamp::OctaveScopeFeed& feed() { return processor.renderChain().published().octaveScope; }

    // Writes frames of a steady tone of the amplitude into the feed, as the octave stage does.
    void write (double sampleRate, int hostSamples, float amplitude)
    {
        std::vector<float> in (256), out (256);
        for (int done = 0; done < hostSamples; done += 256)
        {
            const int m = std::min (256, hostSamples - done);
            for (int i = 0; i < m; ++i)
                in[static_cast<std::size_t> (i)] = amplitude * std::sin (1.0f + 0.05f * static_cast<float> (done + i));
            out = in;
            feed().chunk (in.data(), out.data(), m);
        }
        (void) sampleRate;
    }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    OctaveScope scope { processor };
};
} // namespace

TEST (OctaveScope, showsFourPeriodsOfTheLowEWhateverTheHostRate)
{
    struct Case
    {
        double rate, window;
    };
    for (const auto& c : { Case { 48000.0, 4660.19 }, Case { 96000.0, 4660.19 }, Case { 44100.0, 4281.55 } })
    {
        Scope s;
        s.feed().prepare (c.rate);
        s.write (c.rate, static_cast<int> (c.rate / 4), 0.5f);
        s.scope.analyse();
        EXPECT_NEAR (s.scope.shownWindowLength(), c.window, 0.01) << c.rate;
        EXPECT_NEAR (s.scope.shownWindowStart() + s.scope.shownWindowLength(), s.scope.validSamples() - 1, 1e-9);
    }
}

TEST (OctaveScope, drawsNoBandBeforeSixtyFourSamples)
{
    Scope s;
    s.feed().prepare (48000.0);
    s.scope.setSize (120, 150);
    s.scope.analyse();
    EXPECT_EQ (s.scope.validSamples(), 0);
    EXPECT_EQ (s.scope.shownWindowLength(), 0.0);

    s.write (48000.0, 63, 0.5f);
    s.scope.analyse();
    EXPECT_EQ (s.scope.validSamples(), 63);
    EXPECT_EQ (s.scope.shownWindowLength(), 0.0);
}

TEST (OctaveScope, theScaleRelaxesByAFifthPerAnalysisDownToItsFloor)
{
    Scope s;
    s.feed().prepare (48000.0);
    s.write (48000.0, 6000, 0.8f);
    s.scope.analyse();
    const auto loud = s.scope.displayScale();
    EXPECT_NEAR (loud, 0.8f, 0.01f);

    s.write (48000.0, 6000, 0.0f);
    s.write (48000.0, 6000, 0.0f);
    s.scope.analyse();
    EXPECT_NEAR (s.scope.displayScale(), 0.8f * loud, 1e-6);
    for (int i = 0; i < 60; ++i)
    {
        s.write (48000.0, 300, 0.0005f);
        s.scope.analyse();
    }
    EXPECT_FLOAT_EQ (s.scope.displayScale(), 0.001f);
}

TEST (OctaveScope, keepsOnlyTheSamplesBeyondTheWritersExcess)
{
    EXPECT_EQ (OctaveScope::validAfterCopy (16384, 20000, 20000), 16384);
    EXPECT_EQ (OctaveScope::validAfterCopy (16384, 20000, 20100), 16284);
    EXPECT_EQ (OctaveScope::validAfterCopy (16384, 20000, 40000), 0);
    EXPECT_EQ (OctaveScope::validAfterCopy (100, 100, 16384), 100);
    EXPECT_EQ (OctaveScope::validAfterCopy (100, 100, 16385), 99);
}

TEST (OctaveScope, clearsTheChainsViewFlagWhenGone)
{
    kestruneamp::AmpProcessor processor { chainProduct (1) };
    auto& shown = processor.renderChain().published().octaveScope.shown;
    auto scope = std::make_unique<OctaveScope> (processor);
    shown = true; // as if it had been showing
    scope.reset();
    EXPECT_FALSE (shown.load());
}
