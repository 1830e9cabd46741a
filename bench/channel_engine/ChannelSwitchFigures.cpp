// Figures of what a player hears at a channel switch, for the notes: each console edition over
// devices of small WaveNet and LSTM captures, a continuous 55 + 110 Hz tone at 48 kHz, every
// channel's settled sound measured first, then 20 switches 200 ms apart (every fourth followed
// one tick later by another, while the first still loads). Prints, per edition and per run, the
// lowest 10 ms level against the lower settled level of the channels in play, the lowest level
// itself, the longest stretch more than 6 dB under, and the largest sample step against the
// largest a settled channel takes plus what an equal-power crossfade adds. Not a test: it reads,
// it does not judge. Run by hand.
#include "SwitchSound.h"
#include "TempHome.h"

#include <cstdio>

int main()
{
    const kestrune::testing::ScopedTempHome home;
    const juce::ScopedJuceInitialiser_GUI framework;
    using kestrune::testing::SwitchHearing;
    using kestrune::testing::SwitchSession;

    for (const auto& edition : kestrune::testing::engineEditions())
        for (const bool whileLoading : { false, true })
        {
            SwitchSession session (edition);
            const int channels = session.channelCount();
            std::vector<kestrune::testing::SteadySound> steady (static_cast<std::size_t> (channels));
            for (int c = channels - 1; c >= 0; --c)
                steady[static_cast<std::size_t> (c)] = session.steady (c);

            const std::size_t from = session.output.size();
            for (int n = 0; n < 20; ++n)
            {
                session.switchTo ((session.console().active() + 1) % channels);
                if (whileLoading && n % 4 == 0)
                {
                    session.tick (false);
                    session.tick (false);
                    session.switchTo ((session.console().active() + 1) % channels);
                }
                session.play (0.2);
            }
            session.play (0.5);
            const auto heard = SwitchHearing::of (session, steady, from, 720);
            std::printf ("edition %s%s: level at worst %+6.1f dB under the lower channel (at %5.2f s), lowest %6.1f dBFS, "
                         "%3.0f ms more than 6 dB under; largest step %4.2f of what it may be; audio thread: %ld allocations, %ld waits\n",
                         edition.label, whileLoading ? ", switches while loading" : "", heard.worstLevelDb, heard.worstLevelAt,
                         heard.deepestDb, heard.gapMs, heard.worstStepRatio, session.allocations, session.blockingCalls);
        }
    return 0;
}
