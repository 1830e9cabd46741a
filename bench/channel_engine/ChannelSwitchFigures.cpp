// Figures of what a player hears at a channel switch, for the notes: each console edition (and
// edition A, switching devices by its device parameter) over devices of small WaveNet and LSTM
// captures, a continuous 55 + 110 Hz tone at 48 kHz, every channel's settled sound measured
// first, then 20 switches 200 ms apart (in a second run every fourth followed two ticks later by
// another, while the first still loads). Prints, per edition
// and per run, the lowest 10 ms level against the lower settled level of the channels in play,
// the lowest level itself, the longest stretch more than 6 dB under, and the largest sample step
// against the largest a settled channel takes plus what an equal-power crossfade adds; and how
// many switches took over before the next was asked for, and how soon. Not a test: it reads, it
// does not judge. Run by hand.
#include "SwitchSound.h"
#include "TempHome.h"

#include <algorithm>
#include <cstdio>

int main()
{
    const kestrune::testing::ScopedTempHome home;
    const juce::ScopedJuceInitialiser_GUI framework;
    using kestrune::testing::SwitchHearing;
    using kestrune::testing::SwitchSession;

    for (const auto& [label, make] : kestrune::testing::switchingEditions())
        for (const bool whileLoading : { false, true })
        {
            auto owned = make();
            auto& session = *owned;
            const auto steady = session.steadyChannels();
            const std::size_t from = session.output.size();
            session.switchInTurns (20, 0.2, whileLoading);
            const auto heard = SwitchHearing::of (session, steady, from, 720);
            auto takeovers = session.takeovers (from);
            std::sort (takeovers.begin(), takeovers.end());
            std::printf ("edition %s%s: lowest 10 ms level %+6.1f dB against the lower channel (at %5.2f s), lowest %6.1f dBFS, "
                         "%3.0f ms more than 6 dB under; largest step %4.2f of what it may be (at %5.2f s); audio thread: %ld allocations, %ld waits\n",
                         label.c_str(), whileLoading ? ", switches while loading" : "", heard.worstLevelDb, heard.worstLevelAt,
                         heard.deepestDb, heard.gapMs, heard.worstStepRatio, heard.worstStepAt, session.allocations, session.blockingCalls);
            std::printf ("    %zu of %zu switches took over before the next, median %.0f ms, longest %.0f ms\n", takeovers.size(),
                         session.switches.size() - static_cast<std::size_t> (std::count_if (session.switches.begin(), session.switches.end(), [&] (const auto& s) { return s.first < from; })),
                         takeovers.empty() ? 0.0 : 1000.0 * takeovers[takeovers.size() / 2], takeovers.empty() ? 0.0 : 1000.0 * takeovers.back());
        }
    return 0;
}
