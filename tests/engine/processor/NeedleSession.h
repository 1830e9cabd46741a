#pragma once

#include "TunerSignals.h"

#include "processor/TunerDriver.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The needle as a session shows it: a pluck played through the ring and the tuner driver's 30 Hz
// tick, the analyser listening for hum beside it, with what came before the pluck (the quiet, and
// mains hum) long enough for the hum search to have heard it.
namespace tunertest
{
// What the needle showed of one pluck: its reading 0.3 s after the pluck against the first
// partial, and when it first showed the played note (within 50 cents); -1 never.
struct NeedleRun
{
    double settledCents = 1.0e3;
    double firstSeconds = -1.0;
};

// The driver's millisecond counter while a needle session runs.
inline std::int32_t needleClock = 0;
inline std::int32_t needleMilliseconds() noexcept
{
    return needleClock;
}

// The pluck after 1.5 s of its noise floor, with hum of mainsHz (harmonics 1 to 3, 40 dB under
// the note) throughout when mainsHz is set, on a tick whose phase against the pluck is given, in
// the tuning of the given row.
inline NeedleRun playNeedle (const Pluck& pluck, double mainsHz, double tickPhase, int tuningRow)
{
    const double rate = pluck.rate;
    const double tickSamples = rate / 30.0;
    const auto onset = static_cast<int> ((45.0 + tickPhase) * tickSamples);
    auto signal = pluck.render (onset + static_cast<int> (0.4 * rate), onset);
    if (mainsHz > 0.0)
        addHum (signal, rate, mainsHz, 0.01 * pluck.level());

    auto ring = std::make_unique<kestruneamp::TunerRing>();
    auto driver = std::make_unique<kestruneamp::TunerDriver>();
    kestruneamp::TunerContext context;
    context.sampleRate = rate;
    context.editorOpen = true;
    context.display = kestruneamp::TunerDriver::needle;
    context.tuningRow = tuningRow;
    context.clock = needleMilliseconds;
    needleClock = 1000;

    NeedleRun run;
    const double f1 = pluck.firstPartial();
    std::size_t written = 0;
    for (int tick = 1;; ++tick)
    {
        const auto end = static_cast<std::size_t> (tick * tickSamples);
        if (end > signal.size())
            break;
        feed (*ring, signal, written, end);
        written = end;
        needleClock = static_cast<std::int32_t> (std::lround (1000.0 + tick * 1000.0 / 30.0));
        driver->tick (context, *ring);
        const double after = (static_cast<double> (end) - onset) / rate;
        const float hz = driver->track.pitchHz;
        if (after >= 0.0 && run.firstSeconds < 0.0 && hz > 0.0f && std::abs (centsBetween (hz, f1)) < 50.0)
            run.firstSeconds = after;
        if (after >= 0.3)
        {
            if (hz > 0.0f)
                run.settledCents = centsBetween (hz, f1);
            break;
        }
    }
    return run;
}
} // namespace tunertest
