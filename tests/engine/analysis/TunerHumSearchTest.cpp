#include "analysis/TunerAnalysis.h"

#include "TunerSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using kestruneamp::TunerAnalysis;

namespace
{
struct HumLine
{
    double hz, db;
};

double fromDb (double db) { return std::pow (10.0, db / 20.0); }

// Mains lines over a noise floor 110 dB down, as a function of the decimated sample number.
std::function<double (std::int64_t)> hum (std::vector<HumLine> lines, double rate = 2400.0)
{
    return [lines, rate] (std::int64_t n) {
        double x = 1e-5 * fromDb (-60.0) * static_cast<double> ((n * 7919) % 2001 - 1000) / 1000.0;
        for (std::size_t k = 0; k < lines.size(); ++k)
            x += fromDb (lines[k].db) * std::sin (2.0 * std::numbers::pi * lines[k].hz * static_cast<double> (n) / rate + 0.7 * static_cast<double> (k));
        return x;
    };
}

// An analyser whose decimated history holds count samples of a signal.
std::unique_ptr<TunerAnalysis> withHistory (std::int64_t count, const std::function<double (std::int64_t)>& signal)
{
    auto a = std::make_unique<TunerAnalysis>();
    a->prepare (48000.0);
    for (std::int64_t n = std::max<std::int64_t> (0, count - TunerAnalysis::historySize); n < count; ++n)
        a->history[static_cast<std::size_t> (n % TunerAnalysis::historySize)] = static_cast<float> (signal (n));
    a->decimatedCount = static_cast<std::uint64_t> (count);
    return a;
}

std::int32_t bits (std::initializer_list<int> harmonics)
{
    std::int32_t mask = 0;
    for (const int k : harmonics)
        mask |= 1 << k;
    return mask;
}
} // namespace

TEST (TunerHumSearch, findsA50Or60HzSeriesWithItsHarmonicsAndSettlesSharedLinesByCountEnergyAndThen50)
{
    struct Case
    {
        std::vector<HumLine> lines;
        double hz;
        std::int32_t mask;
    };
    const Case cases[] = {
        { { { 49.99, -60 }, { 99.98, -64 }, { 149.97, -66 }, { 249.95, -68 } }, 49.99, bits ({ 1, 2, 3, 5 }) },
        { { { 60.01, -70 }, { 120.02, -70 }, { 180.03, -70 }, { 300.05, -70 } }, 60.01, bits ({ 1, 2, 3, 5 }) },
        // 300 Hz alone is the 6th of 50 and the 5th of 60: a full tie goes to 50.
        { { { 300.0, -60 } }, 50.0, bits ({ 6 }) },
        { { { 300.0, -60 }, { 120.0, -66 } }, 60.0, bits ({ 2, 5 }) },
        { { { 300.0, -60 }, { 100.0, -66 }, { 120.0, -60 } }, 60.0, bits ({ 2, 5 }) },
        { { { 300.0, -60 }, { 100.0, -60 }, { 120.0, -66 } }, 50.0, bits ({ 2, 6 }) },
    };
    for (const auto& c : cases)
    {
        auto a = withHistory (4800, hum (c.lines));
        const double before = a->workDone;
        a->searchHum();
        EXPECT_NEAR (a->humHz, c.hz, 0.02) << c.lines[0].hz << " lines " << c.lines.size();
        EXPECT_EQ (a->humMask, c.mask) << c.lines[0].hz << " lines " << c.lines.size();
        EXPECT_EQ (a->humLastRun, 4800);
        EXPECT_GE (a->workDone - before, 2.5 * 8192 * 13); // one 8,192-point transform and the direct ones
    }

    // The 100 Hz line grows by 1 dB from the stretch's second half on (the whole stretch by
    // only 0.2 dB): it is no hum line, and the direct transform does not take it either.
    const auto mains = hum ({ { 50.0, -60 } });
    const auto growing = hum ({ { 100.0, -66 } });
    auto changing = withHistory (4800, [&] (std::int64_t n) { return mains (n) + growing (n) * (n >= 4800 - 120 - 720 ? 1.122 : 1.0); });
    changing->searchHum();
    EXPECT_NEAR (changing->humHz, 50.0, 0.02);
    EXPECT_EQ (changing->humMask, bits ({ 1 }));

    auto silent = withHistory (4800, [] (std::int64_t) { return 0.0; });
    silent->humHz = 50.0;
    silent->humMask = bits ({ 1 });
    silent->searchHum();
    EXPECT_EQ (silent->humHz, 0.0);
    EXPECT_EQ (silent->humMask, 0);
}

TEST (TunerHumSearch, keepsThePreviousResultWhenTheStretchIsShortUnsteadyOrNotQuietEnough)
{
    const auto steady = hum ({ { 50.0, -60 }, { 100.0, -66 } });
    const double power = 0.5 * (fromDb (-60) * fromDb (-60) + fromDb (-66) * fromDb (-66));
    struct Case
    {
        const char* what;
        std::int64_t count;
        std::function<double (std::int64_t)> signal;
        std::function<void (TunerAnalysis&)> setUp;
        bool searched;
    };
    const Case cases[] = {
        { "steady hum", 4800, steady, [] (TunerAnalysis&) {}, true },
        { "under 0.35 s of signal", 959, steady, [] (TunerAnalysis&) {}, false },
        { "0.35 s of signal", 960, steady, [] (TunerAnalysis&) {}, true },
        { "a stretch cut short by an onset", 4800, steady,
          [] (TunerAnalysis& a) {
              a.onsetSeen = true;
              a.lastOnset = 4800 - 1080;
          },
          false },
        { "a second half 1 dB louder", 4800, [steady] (std::int64_t n) { return steady (n) * (n >= 4800 - 120 - 720 ? 1.122 : 1.0); },
          [] (TunerAnalysis&) {}, false },
        { "30 dB under the note", 4800, steady,
          [power] (TunerAnalysis& a) {
              a.notePeakValid = true;
              a.notePeak = power * 1e3;
          },
          false },
        { "40 dB under the note", 4800, steady,
          [power] (TunerAnalysis& a) {
              a.notePeakValid = true;
              a.notePeak = power * 1e4;
          },
          true },
    };
    for (const auto& c : cases)
    {
        auto a = withHistory (c.count, c.signal);
        c.setUp (*a);
        a->humHz = 12.5;
        a->humMask = bits ({ 4 });
        a->searchHum();
        EXPECT_EQ (a->humLastRun, c.count) << c.what;
        if (c.searched)
        {
            EXPECT_NEAR (a->humHz, 50.0, 0.02) << c.what;
            EXPECT_EQ (a->humMask, bits ({ 1, 2 })) << c.what;
        }
        else
        {
            EXPECT_EQ (a->humHz, 12.5) << c.what;
            EXPECT_EQ (a->humMask, bits ({ 4 })) << c.what;
        }
    }
}

TEST (TunerHumSearch, theSearchAtAnOnsetMeasuresTheQuietBeforeTheNote)
{
    // 60 Hz hum for 2 s, then 50 Hz hum, and a pluck over it at 2.8 s: the search of the second
    // second finds 60 Hz, the one at the onset 50 Hz, and the searches during the note give up.
    const double rate = 48000.0;
    const int total = static_cast<int> (4.0 * rate), onset = static_cast<int> (2.8 * rate);
    tunertest::Pluck pluck;
    pluck.hz = 110.0;
    pluck.rate = rate;
    std::vector<float> signal = pluck.render (total, onset);
    const auto mains60 = hum ({ { 60.0, -60 }, { 120.0, -64 }, { 180.0, -66 } }, rate);
    const auto mains50 = hum ({ { 50.0, -60 }, { 100.0, -64 }, { 150.0, -66 } }, rate);
    for (int i = 0; i < total; ++i)
        signal[static_cast<std::size_t> (i)] = (i < onset ? 0.0f : signal[static_cast<std::size_t> (i)])
                                               + static_cast<float> (i < 2 * static_cast<int> (rate) ? mains60 (i) : mains50 (i));

    auto ring = std::make_unique<kestruneamp::TunerRing>();
    auto a = std::make_unique<TunerAnalysis>();
    a->prepare (rate);
    const int tick = static_cast<int> (rate / 30.0);
    int before = -1; // onsets before the pluck: the hum's own start may count as one
    for (int i = 0; i + tick <= total; i += tick)
    {
        tunertest::feed (*ring, signal, static_cast<std::size_t> (i), static_cast<std::size_t> (i + tick));
        a->analyse (*ring);
        if (i + tick == static_cast<int> (2.6 * rate))
        {
            EXPECT_NEAR (a->humHz, 60.0, 0.02);
            EXPECT_EQ (a->humMask, bits ({ 1, 2, 3 }));
            before = a->onsetCount;
        }
    }
    EXPECT_EQ (a->onsetCount, before + 1);
    // A search a second after the onset's looked at the note and gave up.
    EXPECT_GT (a->humLastRun, static_cast<std::int64_t> (3.8 * a->decimatedRate));
    EXPECT_NEAR (a->humHz, 50.0, 0.02);
    EXPECT_EQ (a->humMask, bits ({ 1, 2, 3 }));
}
