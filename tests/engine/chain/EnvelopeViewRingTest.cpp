#include "chain/EnvelopeViewRing.h"

#include <gtest/gtest.h>

using kestruneamp::EnvelopeViewRing;

TEST (EnvelopeViewRing, writesEveryFiveMillisecondsUntilTheFrequencyHasHeldFor49Frames)
{
    EnvelopeViewRing ring;
    ring.prepare (48000.0);
    ASSERT_EQ (ring.frameLength(), 240);
    ring.start();

    auto run = [&ring] (float hz, int n) {
        for (int done = 0; done < n;)
        {
            const int m = ring.chunkLength (n - done);
            ring.afterChunk (hz, m);
            done += m;
        }
    };

    run (500.0f, 240 * 100);
    EXPECT_EQ (ring.writeCount(), 49); // the first frame and 48 unchanged ones
    EXPECT_EQ (ring.sequence (48), 49);
    EXPECT_EQ (ring.value (48), 500.0f);

    run (0.0f, 240 * 5); // not a frequency: the chunks do not count
    EXPECT_EQ (ring.writeCount(), 49);
    run (700.0f, 240);
    EXPECT_EQ (ring.writeCount(), 50);
    EXPECT_EQ (ring.value (49), 700.0f);
}
