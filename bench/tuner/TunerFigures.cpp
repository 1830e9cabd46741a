// Figures of the tuner's readings of stiff strings, for the notes of how close the tuner reads:
// plucks of the six strings of a six-string bass (30.87 to 130.8 Hz), stiff by B = 0, 2e-4, 5e-4
// and 1e-3 (partial k at k f0 sqrt (1 + B k^2)), played 0, +-7 and +-23 cents off over noise 40 dB
// down, at 44.1 and 96 kHz. The truth is the first partial, f0 sqrt (1 + B): what sounds and what a
// tuner must show.
//
// - poly: the polyphonic analyser's reading of the string (cents error; how often its sigma covers
//   its error; how often it measured nothing);
// - needle: the pitch track's reading 0.3 s after the pluck, through the tuner driver;
// - hum: the needle with 50 or 60 Hz hum (harmonics 1 to 3, 40 dB under the note) from 1.5 s
//   before the pluck: its reading 0.3 s after the pluck, and when the A string is first read
//   (within 50 cents), against the same pluck without hum.
//
// Prints median, 95th percentile and worst of the absolute errors, per stiffness. Not a test: it
// reads, it does not judge. Run by hand: tuner_figures [poly|needle|hum]...
#include "NeedleSession.h"
#include "TunerSignals.h"

#include "analysis/TunerAnalysis.h"
#include "analysis/Tunings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kestruneamp::TunerAnalysis;
using kestruneamp::TunerRing;

constexpr double stiffnesses[] = { 0.0, 2.0e-4, 5.0e-4, 1.0e-3 };
constexpr double offsets[] = { 0.0, 7.0, -7.0, 23.0, -23.0 };
constexpr double rates[] = { 44100.0, 96000.0 };
constexpr int bass6 = 6; // the row of "bass-6" in the tunings table: B E A D G C

struct Summary
{
    std::vector<double> errors;
    int covered = 0, missed = 0;

    void print (const char* label) const
    {
        auto sorted = errors;
        std::sort (sorted.begin(), sorted.end());
        const auto at = [&] (double q) { return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t> (q * static_cast<double> (sorted.size() - 1) + 0.5)]; };
        std::printf ("  %-14s n %3zu  median %6.3f  p95 %6.3f  worst %7.3f cents", label, sorted.size(), at (0.5), at (0.95), at (1.0));
        if (covered > 0)
            std::printf ("  sigma covers %5.1f %%", 100.0 * covered / static_cast<double> (sorted.size()));
        if (missed > 0)
            std::printf ("  no reading %d", missed);
        std::printf ("\n");
    }
};

const kestruneamp::Tuning& bass6Row()
{
    for (const auto& row : kestruneamp::tunings)
        if (std::strcmp (row.id, "bass-6") == 0)
            return row;
    return kestruneamp::tunings[bass6];
}

void poly()
{
    std::printf ("poly analyser, error against the first partial\n");
    std::map<double, Summary> byStiffness;
    Summary all;
    for (const double rate : rates)
        for (const double b : stiffnesses)
            for (int s = 0; s < 6; ++s)
                for (std::size_t o = 0; o < std::size (offsets); ++o)
                {
                    auto analysis = std::make_unique<TunerAnalysis>();
                    auto ring = std::make_unique<TunerRing>();
                    analysis->prepare (rate);
                    analysis->setTuning (bass6Row(), 440.0);
                    const double target = analysis->targets[static_cast<std::size_t> (s)];
                    const auto pluck = tunertest::stiffPluck (target, offsets[o], b, rate, static_cast<unsigned> (17 * s + 5 * o + 1));
                    const auto signal = pluck.render (static_cast<int> (2.3 * rate), static_cast<int> (0.3 * rate));

                    const auto tick = static_cast<std::size_t> (rate / 30.0);
                    bool read = false;
                    for (std::size_t at = 0; at + tick <= signal.size() && ! read; at += tick)
                    {
                        tunertest::feed (*ring, signal, at, at + tick);
                        const double before = analysis->result.windowEnd;
                        analysis->analyse (*ring);
                        const auto& result = analysis->result;
                        if (result.windowEnd == before || result.windowEnd - result.windowMs / 1000.0 < 0.3)
                            continue;
                        read = true;
                        const auto& reading = result.readings[static_cast<std::size_t> (s)];
                        auto& summary = byStiffness[b];
                        if (! reading.measured())
                        {
                            ++summary.missed;
                            ++all.missed;
                            continue;
                        }
                        const double truth = tunertest::centsBetween (pluck.firstPartial(), target);
                        const double error = std::abs (reading.cents - truth);
                        const bool covers = reading.sigma >= error;
                        for (auto* x : { &summary, &all })
                        {
                            x->errors.push_back (error);
                            x->covered += covers ? 1 : 0;
                        }
                    }
                    if (! read)
                    {
                        ++byStiffness[b].missed;
                        ++all.missed;
                    }
                }
    for (const auto& [b, summary] : byStiffness)
        summary.print (("B " + std::to_string (b).substr (0, 6)).c_str());
    all.print ("all");
}

void needleTable()
{
    std::printf ("needle, 0.3 s after the pluck, error against the first partial\n");
    std::map<double, Summary> byStiffness;
    for (const double rate : rates)
        for (const double b : stiffnesses)
            for (int s = 0; s < 6; ++s)
                for (std::size_t o = 0; o < std::size (offsets); ++o)
                {
                    const double target = kestruneamp::stringTargetHz (bass6Row().midiNotes[static_cast<std::size_t> (s)], 440.0);
                    const auto pluck = tunertest::stiffPluck (target, offsets[o], b, rate, static_cast<unsigned> (17 * s + 5 * o + 1));
                    byStiffness[b].errors.push_back (std::abs (tunertest::playNeedle (pluck, 0.0, 0.5, bass6).settledCents));
                }
    for (const auto& [b, summary] : byStiffness)
        summary.print (("B " + std::to_string (b).substr (0, 6)).c_str());
}

void humTable()
{
    std::printf ("needle with hum, 0.3 s after the pluck, error against the first partial\n");
    Summary all;
    std::map<int, Summary> byString;
    for (const double rate : rates)
        for (const double mains : { 50.0, 60.0 })
            for (int s = 0; s < 6; ++s)
                for (std::size_t o = 0; o < std::size (offsets); ++o)
                {
                    const double target = kestruneamp::stringTargetHz (bass6Row().midiNotes[static_cast<std::size_t> (s)], 440.0);
                    const double b = stiffnesses[(static_cast<std::size_t> (s) + o) % std::size (stiffnesses)];
                    const auto pluck = tunertest::stiffPluck (target, offsets[o], b, rate, static_cast<unsigned> (17 * s + 5 * o + 1));
                    const double error = std::abs (tunertest::playNeedle (pluck, mains, 0.5, bass6).settledCents);
                    all.errors.push_back (error);
                    byString[s].errors.push_back (error);
                }
    const char* names[] = { "B string", "E string", "A string", "D string", "G string", "C string" };
    for (const auto& [s, summary] : byString)
        summary.print (names[s]);
    all.print ("all");

    std::printf ("first reading of the A string (ms after the pluck; 4 tick phases x 5 offsets x 2 rates)\n");
    for (const double mains : { 0.0, 50.0, 60.0 })
    {
        std::vector<double> times;
        for (const double rate : rates)
            for (std::size_t o = 0; o < std::size (offsets); ++o)
                for (const double phase : { 0.0, 0.25, 0.5, 0.75 })
                {
                    const auto pluck = tunertest::stiffPluck (55.0, offsets[o], 2.0e-4, rate, static_cast<unsigned> (5 * o + 3));
                    const auto run = tunertest::playNeedle (pluck, mains, phase, bass6);
                    times.push_back (run.firstSeconds < 0.0 ? 1.0 : run.firstSeconds);
                }
        std::sort (times.begin(), times.end());
        std::printf ("  %-14s median %5.0f  p95 %5.0f  worst %5.0f ms\n", mains == 0.0 ? "no hum" : mains == 50.0 ? "50 Hz hum"
                                                                                                                  : "60 Hz hum",
                     1000.0 * times[times.size() / 2], 1000.0 * times[static_cast<std::size_t> (0.95 * static_cast<double> (times.size() - 1) + 0.5)],
                     1000.0 * times.back());
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto wants = [&] (const char* name) {
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp (argv[i], name) == 0)
                return true;
        return false;
    };
    if (wants ("poly"))
        poly();
    if (wants ("needle"))
        needleTable();
    if (wants ("hum"))
        humTable();
    return 0;
}
