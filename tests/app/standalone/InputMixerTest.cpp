#include "AllocationCounter.h"
#include "standalone/InputMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using kestruneamp::standaloneInputs::ChoiceMode;
using kestruneamp::standaloneInputs::InputChoice;
using kestruneamp::standaloneInputs::InputMixer;
using kestruneamp::standaloneInputs::packChoice;
constexpr std::uint64_t allInputs = ~std::uint64_t {};

// Device inputs holding constant values, and processor channels to pick into.
struct Block
{
    Block (std::vector<float> inputValues, int outputCount, int samples)
        : inputData (inputValues.size(), std::vector<float> (static_cast<std::size_t> (samples))),
          outputData (static_cast<std::size_t> (outputCount), std::vector<float> (static_cast<std::size_t> (samples), -7.0f)),
          numSamples (samples)
    {
        for (std::size_t i = 0; i < inputValues.size(); ++i)
        {
            std::fill (inputData[i].begin(), inputData[i].end(), inputValues[i]);
            inputs.push_back (inputData[i].data());
        }
        for (auto& channel : outputData)
            outputs.push_back (channel.data());
    }

    void pickWith (InputMixer& mixer, std::uint32_t packed)
    {
        mixer.pick (inputs.data(), static_cast<int> (inputs.size()), outputs.data(), static_cast<int> (outputs.size()), numSamples,
                    packed);
    }

    std::vector<std::vector<float>> inputData;
    std::vector<std::vector<float>> outputData;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    int numSamples;
};

TEST (InputMixer, eachChoiceSetsItsTargetGains)
{
    struct Case
    {
        InputChoice choice;
        // row, input, gain; every other target is 0
        std::vector<std::tuple<int, int, float>> gains;
    };
    const std::vector<Case> cases = {
        { { ChoiceMode::one, 3, 0 }, { { 0, 3, 1.0f }, { 1, 3, 1.0f }, { 2, 3, 1.0f } } },
        { { ChoiceMode::sum, 1, 4 },
          { { 0, 1, 0.5f }, { 0, 4, 0.5f }, { 1, 1, 0.5f }, { 1, 4, 0.5f }, { 2, 1, 0.5f }, { 2, 4, 0.5f } } },
        { { ChoiceMode::sum, 2, 2 }, { { 0, 2, 1.0f }, { 1, 2, 1.0f }, { 2, 2, 1.0f } } },
        { { ChoiceMode::split, 0, 5 }, { { 0, 0, 1.0f }, { 1, 5, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        InputMixer mixer;
        mixer.prepare (allInputs, 48000.0, packChoice (c.choice));
        for (int row = 0; row < InputMixer::rows; ++row)
        {
            for (int input = 0; input < 64; ++input)
            {
                float expected = 0.0f;
                for (const auto& [r, i, g] : c.gains)
                    if (r == row && i == input)
                        expected = g;
                EXPECT_EQ (mixer.target (row, input), expected) << "row " << row << " input " << input;
                EXPECT_EQ (mixer.gain (row, input), expected) << "no ramp after a start";
            }
        }
    }
}

TEST (InputMixer, theRampLastsTwentyMillisecondsInSinglePrecision)
{
    struct Case
    {
        double rate;
        int counter;
        float step;
    };
    for (const auto& c : { Case { 48000.0, 962, 1.0f / 960.0f }, Case { 44100.0, 884, 1.0f / 882.0f }, Case { 0.0, 3, 50.0f } })
    {
        InputMixer mixer;
        mixer.prepare (allInputs, c.rate, 0);
        EXPECT_FLOAT_EQ (mixer.rampStep(), c.step) << c.rate;
        EXPECT_EQ (mixer.rampCounter(), 0);
        Block block ({ 1.0f, 1.0f }, 2, 1);
        block.pickWith (mixer, packChoice ({ ChoiceMode::split, 0, 1 }));
        EXPECT_EQ (mixer.rampCounter(), std::max (c.counter - 1, 0)) << c.rate;
    }
}

// Switching from input 0 alone to 0 and 1 split: channel 1 moves from input 0 to input 1 one step a
// sample, channel 2 fades out, and when the counter runs out every gain is exactly its target.
TEST (InputMixer, switchingFromOneToSplitRampsChannelOneSampleBySample)
{
    InputMixer mixer;
    mixer.prepare (allInputs, 48000.0, packChoice ({ ChoiceMode::one, 0, 0 }));
    const auto split = packChoice ({ ChoiceMode::split, 0, 1 });
    const float step = mixer.rampStep();

    int done = 0;
    float g0 = 1.0f; // channel 1's gain of input 0, as the ramp moves it
    float g1 = 0.0f; // of input 1
    for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
    {
        Block block ({ 0.25f, 1.0f }, 3, 128);
        block.pickWith (mixer, split);
        for (int s = 0; s < block.numSamples; ++s)
        {
            g0 = std::max (g0 - step, 0.0f);
            g1 = std::min (g1 + step, 1.0f);
            ASSERT_NEAR (block.outputData[0][static_cast<std::size_t> (s)], 0.25f, 1e-6f);
            ASSERT_NEAR (block.outputData[1][static_cast<std::size_t> (s)], 0.25f * g0 + 1.0f * g1, 1e-5f) << "sample " << done + s;
            ASSERT_NEAR (block.outputData[2][static_cast<std::size_t> (s)], 0.25f * g0, 1e-5f) << "sample " << done + s;
        }
        done += block.numSamples;
        if (done < 962)
        {
            EXPECT_EQ (mixer.rampCounter(), 962 - done);
        }
    }
    EXPECT_EQ (mixer.rampCounter(), 0);
    for (int row = 0; row < 3; ++row)
        for (int input = 0; input < 64; ++input)
            ASSERT_EQ (mixer.gain (row, input), mixer.target (row, input)) << "row " << row << " input " << input;
    EXPECT_EQ (mixer.gain (1, 1), 1.0f);
    EXPECT_EQ (mixer.gain (2, 0), 0.0f);
}

TEST (InputMixer, withOneOutputOnlyRowZeroIsWrittenButEveryRowMoves)
{
    InputMixer mixer;
    mixer.prepare (allInputs, 48000.0, packChoice ({ ChoiceMode::one, 0, 0 }));
    Block block ({ 0.5f, 1.0f }, 1, 96);
    block.pickWith (mixer, packChoice ({ ChoiceMode::split, 0, 1 }));
    EXPECT_FLOAT_EQ (block.outputData[0][95], 0.5f);
    EXPECT_NEAR (mixer.gain (1, 1), 96.0f / 960.0f, 1e-6f);
    EXPECT_NEAR (mixer.gain (1, 0), 1.0f - 96.0f / 960.0f, 1e-6f);
    EXPECT_NEAR (mixer.gain (2, 0), 1.0f - 96.0f / 960.0f, 1e-6f);
}

TEST (InputMixer, channelsFromTwoUpCarryTheSameSpreadSignal)
{
    InputMixer mixer;
    mixer.prepare (allInputs, 48000.0, packChoice ({ ChoiceMode::sum, 0, 1 }));
    Block block ({ 0.5f, 0.25f }, 4, 64);
    block.pickWith (mixer, packChoice ({ ChoiceMode::sum, 0, 1 }));
    EXPECT_EQ (block.outputData[2], block.outputData[3]);
    EXPECT_FLOAT_EQ (block.outputData[3][10], 0.375f);

    // A missing third channel: the fourth is the spread channel itself.
    Block gap ({ 0.5f, 0.25f }, 4, 64);
    gap.outputs[2] = nullptr;
    gap.pickWith (mixer, packChoice ({ ChoiceMode::sum, 0, 1 }));
    EXPECT_FLOAT_EQ (gap.outputData[3][10], 0.375f);
}

TEST (InputMixer, anEmptyBlockTouchesNothing)
{
    InputMixer mixer;
    mixer.prepare (allInputs, 48000.0, 0);
    Block block ({ 1.0f }, 2, 0);
    block.outputData[0].assign (4, -7.0f);
    block.outputs[0] = block.outputData[0].data();
    block.pickWith (mixer, packChoice ({ ChoiceMode::split, 0, 1 }));
    EXPECT_EQ (block.outputData[0][0], -7.0f);
    EXPECT_EQ (mixer.rampCounter(), 0);
    EXPECT_EQ (mixer.target (1, 1), 0.0f) << "the new choice waits for a block with samples";
    EXPECT_EQ (mixer.takePeak (0), 0.0f);
}

TEST (InputMixer, nullBuffersAndInactiveInputsGiveSilenceWithoutFault)
{
    InputMixer mixer;
    // Only inputs 1 and 4 are active: the device hands their buffers over as 0 and 1.
    mixer.prepare ((std::uint64_t { 1 } << 1) | (std::uint64_t { 1 } << 4), 48000.0, packChoice ({ ChoiceMode::split, 4, 0 }));
    EXPECT_EQ (mixer.bufferOf (1), 0);
    EXPECT_EQ (mixer.bufferOf (4), 1);
    EXPECT_EQ (mixer.bufferOf (0), -1);

    Block block ({ 0.5f, 0.75f }, 3, 32);
    block.pickWith (mixer, packChoice ({ ChoiceMode::split, 4, 0 }));
    EXPECT_FLOAT_EQ (block.outputData[0][5], 0.75f) << "input 4 is the second buffer";
    EXPECT_FLOAT_EQ (block.outputData[1][5], 0.0f) << "input 0 is not active";
    EXPECT_FLOAT_EQ (block.outputData[2][5], 0.0f);

    Block nulls ({ 0.5f, 0.75f }, 3, 32);
    nulls.inputs[1] = nullptr;
    nulls.outputs[1] = nullptr;
    nulls.pickWith (mixer, packChoice ({ ChoiceMode::split, 4, 0 }));
    EXPECT_FLOAT_EQ (nulls.outputData[0][5], 0.0f);
    mixer.pick (nullptr, 0, nullptr, 0, 32, packChoice ({ ChoiceMode::one, 1, 0 }));
    EXPECT_EQ (mixer.target (0, 1), 1.0f);
}

TEST (InputMixer, peaksHoldTheLargestSampleUntilTaken)
{
    InputMixer mixer;
    mixer.prepare (allInputs, 48000.0, 0);
    Block loud ({ -0.8f, 0.1f }, 2, 16);
    Block quiet ({ 0.3f, 0.2f }, 2, 16);
    loud.pickWith (mixer, 0);
    quiet.pickWith (mixer, 0);
    EXPECT_FLOAT_EQ (mixer.takePeak (0), 0.8f);
    EXPECT_FLOAT_EQ (mixer.takePeak (1), 0.2f);
    EXPECT_EQ (mixer.takePeak (0), 0.0f);
    EXPECT_EQ (mixer.takePeak (64), 0.0f);
}

TEST (InputMixer, pickingAllocatesNothing)
{
    InputMixer mixer;
    mixer.prepare (allInputs, 48000.0, 0);
    Block block ({ 0.5f, 0.25f, 0.1f }, 4, 256);
    kestrune::testing::ScopedAllocationCounter counter;
    for (const auto choice : { InputChoice { ChoiceMode::sum, 0, 2 }, InputChoice { ChoiceMode::split, 1, 2 }, InputChoice {} })
        for (int i = 0; i < 6; ++i)
            block.pickWith (mixer, packChoice (choice));
    EXPECT_EQ (counter.count(), 0);
}
} // namespace
