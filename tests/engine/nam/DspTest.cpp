#include "nam/Dsp.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;

namespace
{
// Records the calls the base makes through its virtual operations.
class ProbeDsp : public nam::DSP
{
public:
    ProbeDsp (int in, int out, int prewarmSamples = 0) : DSP (in, out, 48000.0), samples (prewarmSamples) {}

    void process (float** input, float** output, int numFrames) override
    {
        blocks.push_back (numFrames);
        if (throwInProcess)
            throw std::runtime_error ("probe failure");
        DSP::process (input, output, numFrames);
    }

    int GetPrewarmSamples() override { return samples; }

    void SetMaxBufferSize (int size) override
    {
        sizes.push_back (size);
        DSP::SetMaxBufferSize (size);
    }

    int samples;
    bool throwInProcess = false;
    std::vector<int> blocks;
    std::vector<int> sizes;
};

struct Channels
{
    Channels (int count, int frames, float start) : data (static_cast<size_t> (count), std::vector<float> (static_cast<size_t> (frames)))
    {
        for (auto& channel : data)
            for (auto& sample : channel)
                sample = start++;
        for (auto& channel : data)
            pointers.push_back (channel.data());
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};
} // namespace

TEST (Dsp, refusesChannelCountsBelowOne)
{
    const std::pair<int, int> counts[] = { { 0, 1 }, { 1, 0 }, { 1, -2 }, { -1, -1 } };
    for (const auto& [in, out] : counts)
    {
        try
        {
            nam::DSP dsp (in, out, 48000.0);
            ADD_FAILURE() << in << " in, " << out << " out was accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "Channel counts must be positive");
        }
    }
}

TEST (Dsp, carriesLoudnessAndLevelsOnlyOnceSet)
{
    nam::DSP dsp (1, 1, -1.0);
    EXPECT_FALSE (dsp.HasLoudness());
    EXPECT_THROW (
        {
            try
            {
                dsp.GetLoudness();
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ (e.what(), "Asked for loudness of a model that doesn't know how loud it is!");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_FALSE (dsp.HasInputLevel());
    EXPECT_FALSE (dsp.HasOutputLevel());
    EXPECT_EQ (dsp.GetInputLevel(), 0.0);
    EXPECT_EQ (dsp.GetOutputLevel(), 0.0);
    EXPECT_EQ (dsp.GetExpectedSampleRate(), -1.0);

    dsp.SetLoudness (-18.5);
    dsp.SetInputLevel (0.1);
    dsp.SetOutputLevel (12.3);
    EXPECT_TRUE (dsp.HasLoudness());
    EXPECT_EQ (dsp.GetLoudness(), -18.5);
    // Levels are kept at float precision.
    EXPECT_TRUE (dsp.HasInputLevel());
    EXPECT_EQ (dsp.GetInputLevel(), 0.10000000149011612);
    EXPECT_EQ (dsp.GetOutputLevel(), static_cast<double> (12.3f));
}

TEST (Dsp, takesTheConstructingThreadsPrewarmDefaultFromNestedScopes)
{
    EXPECT_TRUE (ProbeDsp (1, 1).GetPrewarmOnReset());
    {
        nam::ScopedPrewarmOnResetDefault outer (false);
        EXPECT_FALSE (ProbeDsp (1, 1).GetPrewarmOnReset());

        bool otherThread = false;
        std::thread ([&] { otherThread = ProbeDsp (1, 1).GetPrewarmOnReset(); }).join();
        EXPECT_TRUE (otherThread);

        {
            nam::ScopedPrewarmOnResetDefault inner (true);
            EXPECT_TRUE (ProbeDsp (1, 1).GetPrewarmOnReset());
        }
        EXPECT_FALSE (ProbeDsp (1, 1).GetPrewarmOnReset());
    }
    EXPECT_TRUE (ProbeDsp (1, 1).GetPrewarmOnReset());
}

TEST (Dsp, resetSizesAndPrewarmsInWholeBlocksOfTheMaximumSize)
{
    struct Case
    {
        bool prewarmOnReset;
        int prewarmSamples;
        int maxBlock;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        { false, 1000, 512, {} },
        { true, 1000, 512, { 512, 512 } },
        { true, 10000, 4096, { 4096, 4096, 4096 } },
        { true, 3, 1, { 1, 1, 1 } },
        { true, 0, 512, {} },
    };

    for (const auto& c : cases)
    {
        ProbeDsp dsp (1, 1, c.prewarmSamples);
        dsp.SetPrewarmOnReset (c.prewarmOnReset);
        dsp.Reset (44100.0, c.maxBlock);
        EXPECT_EQ (dsp.sizes, std::vector<int> { c.maxBlock });
        EXPECT_EQ (dsp.blocks, c.blocks) << c.prewarmSamples << " samples in blocks of " << c.maxBlock;
    }
}

TEST (Dsp, prewarmFirstAssumesBlocksOf4096)
{
    ProbeDsp dsp (1, 1, 10);
    dsp.prewarm();
    EXPECT_EQ (dsp.sizes, std::vector<int> { 4096 });
    EXPECT_EQ (dsp.blocks, std::vector<int> { 4096 });
}

TEST (Dsp, prewarmWithoutSamplesAllocatesAndRunsNothing)
{
    ProbeDsp dsp (2, 2, 0);
    dsp.SetMaxBufferSize (256);
    {
        ScopedAllocationCounter counter;
        dsp.prewarm();
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_TRUE (dsp.blocks.empty());
}

TEST (Dsp, resetAndPrewarmPrewarmsOnceAndRestoresTheFlagAlsoOnFailure)
{
    ProbeDsp dsp (1, 1, 100);
    dsp.SetPrewarmOnReset (false);
    dsp.ResetAndPrewarm (48000.0, 64);
    EXPECT_EQ (dsp.blocks, (std::vector<int> { 64, 64 }));
    EXPECT_FALSE (dsp.GetPrewarmOnReset());

    dsp.throwInProcess = true;
    EXPECT_THROW (dsp.ResetAndPrewarm (48000.0, 64), std::runtime_error);
    EXPECT_FALSE (dsp.GetPrewarmOnReset());
}

TEST (Dsp, basePassesSharedChannelsThroughAndSilencesTheRest)
{
    struct Case
    {
        int in, out, frames;
    };
    for (const auto& c : { Case { 1, 2, 5 }, Case { 2, 1, 7 }, Case { 2, 2, 1 }, Case { 1, 1, 0 } })
    {
        nam::DSP dsp (c.in, c.out, 48000.0);
        Channels input (c.in, c.frames, 1.0f);
        Channels output (c.out, c.frames, -100.0f);
        {
            ScopedAllocationCounter counter;
            dsp.process (input.pointers.data(), output.pointers.data(), c.frames);
            EXPECT_EQ (counter.count(), 0);
        }
        for (int ch = 0; ch < c.out; ++ch)
            for (int t = 0; t < c.frames; ++t)
                EXPECT_EQ (output.data[ch][t], ch < c.in ? input.data[ch][t] : 0.0f) << "channel " << ch << " frame " << t;
    }
}
