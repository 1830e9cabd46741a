#include "analysis/TunerAnalysis.h"

#include "AllocationCounter.h"
#include "TunerSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using kestruneamp::TunerAnalysis;
using kestruneamp::TunerResult;
using kestruneamp::TunerRing;

namespace
{
const kestruneamp::Tuning& tuningRow (const char* id)
{
    for (const auto& row : kestruneamp::tunings)
        if (std::string (row.id) == id)
            return row;
    return kestruneamp::tunings[0];
}

// The analyser on a ring fed in the driver's 30 Hz ticks. Every tick is checked to allocate
// nothing and to change the published record only when it ends a window.
struct Reader
{
    double rate;
    std::unique_ptr<TunerRing> ring = std::make_unique<TunerRing>();
    std::unique_ptr<TunerAnalysis> a = std::make_unique<TunerAnalysis>();
    std::size_t position = 0;
    int published = 0;

    Reader (double sampleRate, const char* tuning) : rate (sampleRate)
    {
        a->prepare (rate);
        a->setTuning (tuningRow (tuning), 440.0);
    }

    std::size_t tick() const { return static_cast<std::size_t> (rate / 30.0); }

    // Feeds the signal on from where it stopped until a window that starts after the given time
    // (a note's onset) is published; false when the signal ends first.
    bool readUntilPublished (const std::vector<float>& signal, double afterSeconds = 0.3)
    {
        while (position + tick() <= signal.size())
        {
            tunertest::feed (*ring, signal, position, position + tick());
            position += tick();
            const TunerResult before = a->result;
            {
                kestrune::testing::ScopedAllocationCounter counter;
                a->analyse (*ring);
                EXPECT_EQ (counter.count(), 0);
            }
            if (std::memcmp (&before, &a->result, sizeof (TunerResult)) != 0)
            {
                ++published;
                EXPECT_FALSE (a->analysisRunning);
                EXPECT_DOUBLE_EQ (a->result.windowEnd, static_cast<double> (a->windowStart + a->windowLength) / a->decimatedRate);
                EXPECT_FLOAT_EQ (a->result.windowMs, static_cast<float> (a->windowLength * 1000.0 / a->decimatedRate));
                if (a->result.windowEnd - a->result.windowMs / 1000.0 >= afterSeconds)
                    return true;
            }
        }
        return false;
    }
};

std::vector<float> silence (double rate, double seconds)
{
    return std::vector<float> (static_cast<std::size_t> (seconds * rate), 0.0f);
}

// Adds a plucked string from onset seconds on.
void addPluck (std::vector<float>& signal, double rate, double onsetSeconds, double hz, double amplitude = 0.3, double stiffness = 0.0, unsigned seed = 1, double attackNoise = 1.0)
{
    tunertest::Pluck pluck;
    pluck.hz = hz;
    pluck.rate = rate;
    pluck.amplitude = amplitude;
    pluck.stiffness = stiffness;
    pluck.seed = seed;
    pluck.attackNoise = attackNoise;
    const auto onset = static_cast<int> (onsetSeconds * rate);
    const auto note = pluck.render (static_cast<int> (signal.size()), onset);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] += note[i];
}

// A broadband click from onset seconds on: white noise fading over a few milliseconds.
void addBurst (std::vector<float>& signal, double rate, double onsetSeconds, double amplitude)
{
    tunertest::Pluck click;
    click.rate = rate;
    click.hz = rate; // no partial below the rate's limit: the burst and its faint noise alone
    click.amplitude = amplitude;
    click.attackNoise = 1.0;
    const auto onset = static_cast<int> (onsetSeconds * rate);
    const auto burst = click.render (static_cast<int> (signal.size()), onset);
    for (std::size_t i = static_cast<std::size_t> (onset); i < signal.size(); ++i)
        signal[i] += burst[i];
}

// The fundamental of a string struck again from onset seconds on, rising over 50 ms and falling
// 8 dB a second: no broadband attack and no new upper partials, so no onset is heard.
void addStrike (std::vector<float>& signal, double rate, double onsetSeconds, double hz, double amplitude)
{
    const auto onset = static_cast<std::size_t> (onsetSeconds * rate);
    for (std::size_t i = onset; i < signal.size(); ++i)
    {
        const double t = static_cast<double> (i - onset) / rate;
        signal[i] += static_cast<float> (amplitude * std::min (1.0, t / 0.05) * std::pow (10.0, -8.0 * t / 20.0) * std::sin (2.0 * 3.141592653589793 * hz * t + 1.0));
    }
}
} // namespace

TEST (StringReading, anOpenStringIsReadWithinAThirdOfACentAndAloneAtEveryRateAndTuning)
{
    struct Case
    {
        const char* tuning;
        int string;
    };
    // The middle string of four, the low B of five and the high C of six.
    const Case cases[] = { { "bass-4", 1 }, { "bass-5", 0 }, { "bass-6", 5 } };
    for (const auto& c : cases)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const double cents : { 0.0, 7.0, -23.0 })
            {
                Reader r (rate, c.tuning);
                auto signal = silence (rate, 2.0);
                addPluck (signal, rate, 0.3, r.a->targets[static_cast<std::size_t> (c.string)] * std::pow (2.0, cents / 1200.0));
                const std::string where = std::string (c.tuning) + " at " + std::to_string (rate) + " Hz, " + std::to_string (cents) + " cents";
                ASSERT_TRUE (r.readUntilPublished (signal)) << where;
                const auto& result = r.a->result;
                for (int s = 0; s < result.count; ++s)
                {
                    const auto& reading = result.readings[static_cast<std::size_t> (s)];
                    if (s != c.string)
                    {
                        // A partial of the string may be seen on a string further up, but only
                        // the string itself is measured, and its neighbours see nothing.
                        EXPECT_FALSE (reading.measured()) << where << ", string " << s;
                        if (std::abs (s - c.string) == 1)
                        {
                            EXPECT_EQ (reading.state, 0) << where << ", string " << s;
                        }
                        continue;
                    }
                    EXPECT_EQ (reading.state, 2) << where;
                    EXPECT_NEAR (reading.cents, cents, 0.3) << where;
                    EXPECT_LE (reading.sigma, 0.5) << where;
                }
                EXPECT_EQ (result.single, 1) << where;
            }
}

namespace
{
// The four strings' targets at A = 440 Hz.
constexpr double lowE = 41.20344461410875, lowA = 55.0, lowD = 73.41619197935188;

// Bass-4 at 48 kHz: one window published after a note at 0.3 s.
const TunerResult& readBass4 (Reader& r, const std::vector<float>& signal)
{
    EXPECT_TRUE (r.readUntilPublished (signal));
    return r.a->result;
}
} // namespace

TEST (StringReading, readsWhatIsPlayedAndRejectsWhatOnlyLooksLikeAString)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        const char* name;
        std::function<void (std::vector<float>&)> play;
        std::array<int, 4> states; // E A D G; -1 for any
    };
    const Case cases[] = {
        { "a string 150 cents sharp", [] (auto& s) { addPluck (s, rate, 0.3, lowE * std::pow (2.0, 150.0 / 1200.0)); }, { 3, 0, 0, 0 } },
        { "two strings", [] (auto& s) {
             addPluck (s, rate, 0.3, lowE);
             addPluck (s, rate, 0.3, lowD, 0.2, 0.0, 5);
         },
          { 2, 0, 2, 0 } },
        // An A string ringing along 40 dB below the played E.
        { "a sympathetic string", [] (auto& s) {
             addPluck (s, rate, 0.3, lowE);
             addPluck (s, rate, 0.3, lowA, 0.3 * std::pow (10.0, -40.0 / 20.0), 0.0, 5, 0.0);
         },
          { 2, 0, 0, 0 } },
        // A0 under a four-string bass: its second partial lies on the A string, and its partials at
        // 1.5 and 2.5 times that betray it. (The E string then finds its octave in the third.)
        { "an octave below", [] (auto& s) { addPluck (s, rate, 0.3, 27.5); }, { -1, 0, -1, -1 } },
        // The E string struck again without an attack late in the window's second half: no new
        // onset, but the halves no longer agree.
        { "a second strike in the window", [] (auto& s) {
             addPluck (s, rate, 0.3, lowE);
             addStrike (s, rate, 1.25, lowE, 0.06);
         },
          { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        Reader r (rate, "bass-4");
        auto signal = silence (rate, 2.2);
        c.play (signal);
        const TunerResult& result = readBass4 (r, signal);
        EXPECT_EQ (r.a->onsetCount, 2) << c.name; // the noise floor's start and the note
        int measured = 0;
        for (std::size_t s = 0; s < 4; ++s)
        {
            const auto& reading = result.readings[s];
            measured += reading.measured() ? 1 : 0;
            if (c.states[s] >= 0)
            {
                EXPECT_EQ (reading.state, c.states[s]) << c.name << ", string " << s;
            }
        }
        EXPECT_EQ (result.single, measured == 1 ? 1 : 0) << c.name;
    }
}

// The stiff-string table: every string of a six-string bass, of stiffness B = 0 to 1e-3 (partial
// k at k f0 sqrt (1 + B k^2)), 0, +7 and -23 cents off, over noise 40 dB under the note, at 44.1
// and 96 kHz. The reading is the first partial's, what sounds, within 0.3 cent; its sigma covers
// its error in 95 % of the plucks.
TEST (StringReading, aStiffStringIsReadAtItsFirstPartialWithASigmaThatCoversItsError)
{
    int plucks = 0, covered = 0;
    for (const double rate : { 44100.0, 96000.0 })
        for (const double stiffness : { 0.0, 2.0e-4, 5.0e-4, 1.0e-3 })
            for (int s = 0; s < 6; ++s)
                for (const double offset : { 0.0, 7.0, -23.0 })
                {
                    Reader r (rate, "bass-6");
                    const auto string = static_cast<std::size_t> (s);
                    const auto pluck = tunertest::stiffPluck (r.a->targets[string], offset, stiffness, rate, static_cast<unsigned> (17 * s + 3));
                    const auto signal = pluck.render (static_cast<int> (2.3 * rate), static_cast<int> (0.3 * rate));
                    const std::string where = "B " + std::to_string (stiffness) + ", string " + std::to_string (s) + ", " + std::to_string (offset) + " cents at " + std::to_string (rate);
                    ASSERT_TRUE (r.readUntilPublished (signal)) << where;
                    const auto& reading = r.a->result.readings[string];
                    ASSERT_TRUE (reading.measured()) << where;
                    const double error = reading.cents - offset;
                    EXPECT_NEAR (error, 0.0, 0.3) << where;
                    ++plucks;
                    covered += reading.sigma >= std::abs (error) ? 1 : 0;
                }
    EXPECT_GE (covered, 0.95 * plucks);
}

TEST (StringReading, aSteadyMainsToneIsRejectedAndThePassRunsAgainWithoutIt)
{
    // 100 Hz, the second mains harmonic, switched on with a click after silence (so the hum
    // search, which looks at the quiet before a note, does not know it), in the G string's range.
    constexpr double rate = 48000.0;
    Reader r (rate, "bass-4");
    auto signal = silence (rate, 2.2);
    const auto tone = tunertest::sine (100.0, rate, static_cast<int> (1.9 * rate), 0.1, 0.0);
    std::copy (tone.begin(), tone.end(), signal.begin() + static_cast<std::ptrdiff_t> (0.3 * rate));
    addBurst (signal, rate, 0.3, 0.1);
    const auto& result = readBass4 (r, signal);
    for (const auto& reading : result.readings)
        EXPECT_EQ (reading.state, 0);
    EXPECT_GE (r.a->retryCount, 1);
    EXPECT_NEAR (r.a->avoidedFundamentals[3], 100.0, 0.01);
    EXPECT_EQ (r.a->humHz, 0.0);
}

TEST (StringReading, minutesOfPlayingAllocateNothing)
{
    // Two minutes of notes on a five-string bass over faint 50 Hz hum: single strings and pairs,
    // in and out of tune, some stiff, each damped after about a second and a half, with rests
    // between them. Every tick is checked by the reader.
    constexpr double rate = 44100.0;
    Reader r (rate, "bass-5");
    auto signal = silence (rate, 120.0);
    for (std::size_t i = 0; i < signal.size(); ++i)
        for (int k = 1; k <= 3; ++k)
            signal[i] += static_cast<float> (5.0e-4 / k * std::sin (2.0 * 3.141592653589793 * 50.0 * k * static_cast<double> (i) / rate));
    std::mt19937 random (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (double at = 0.5; at < 118.0; at += 11.0 + unit (random))
    {
        const int strings = unit (random) < 0.3 ? 2 : 1;
        const auto length = static_cast<int> ((1.3 + 0.3 * unit (random)) * rate);
        for (int n = 0; n < strings; ++n)
        {
            tunertest::Pluck pluck;
            pluck.rate = rate;
            pluck.hz = r.a->targets[static_cast<std::size_t> (random() % 5)] * std::pow (2.0, (60.0 * unit (random) - 30.0) / 1200.0);
            pluck.amplitude = 0.05 + 0.3 * unit (random);
            pluck.stiffness = unit (random) < 0.5 ? 0.0 : 2.0e-4 * unit (random);
            pluck.seed = static_cast<unsigned> (random());
            pluck.attackNoise = 1.0;
            const auto note = pluck.render (length, 0);
            const auto onset = static_cast<std::size_t> (at * rate);
            for (std::size_t i = 0; i < note.size() && onset + i < signal.size(); ++i)
                signal[onset + i] += note[i] * static_cast<float> (std::min (1.0, static_cast<double> (note.size() - i) / (0.05 * rate)));
        }
    }
    EXPECT_FALSE (r.readUntilPublished (signal, 1.0e9));
    EXPECT_GT (r.published, 10);
}
