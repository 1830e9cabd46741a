#include "nam/Buffer.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;

namespace
{
// A receptive-field network in its simplest form: output frame j is the weighted sum of the
// receptive_field history samples that end at offset + j, newest weighted 1, then 2, 3, …
class WindowSum : public nam::Buffer
{
public:
    explicit WindowSum (int receptiveField) : Buffer (1, 1, receptiveField, 48000.0) {}

    void process (float** input, float** output, int numFrames) override
    {
        _update_buffers_ (input, numFrames);
        const auto& history = input_buffers[0];
        for (int j = 0; j < numFrames; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < receptive_field; ++k)
                sum += static_cast<float> (k + 1) * history[static_cast<size_t> (input_buffer_offset + j - k)];
            output[0][j] = sum;
        }
        _advance_input_buffer_ (numFrames);
    }

    const std::vector<float>& history() const { return input_buffers[0]; }
    std::int64_t offset() const { return input_buffer_offset; }
};

float signal (long t) { return std::sin (0.37f * static_cast<float> (t)) + 0.01f * static_cast<float> (t % 7); }

float expectedWindowSum (long t, int receptiveField)
{
    float sum = 0.0f;
    for (int k = 0; k < receptiveField; ++k)
        sum += t - k >= 0 ? static_cast<float> (k + 1) * signal (t - k) : 0.0f;
    return sum;
}
} // namespace

TEST (Buffer, startsWithAHistoryOf32ReceptiveFieldsAndGrowsForTheFirstBlock)
{
    WindowSum buffer (10);
    EXPECT_EQ (buffer.history().size(), 320u);
    EXPECT_EQ (buffer.offset(), 10);

    std::vector<float> input (64), output (64);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (i + 1);
    float* in = input.data();
    float* out = output.data();
    buffer.process (&in, &out, 64);

    // 32 × 64 + 10 = 2058 rounds up to 4096.
    ASSERT_EQ (buffer.history().size(), 4096u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (buffer.history()[static_cast<size_t> (i)], 0.0f);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.history()[static_cast<size_t> (10 + i)], static_cast<float> (i + 1));
    EXPECT_EQ (buffer.offset(), 74);
}

TEST (Buffer, rewindKeepsTheLastReceptiveFieldAtTheFront)
{
    WindowSum buffer (10);
    std::vector<float> input (64), output (64);
    float* in = input.data();
    float* out = output.data();

    long t = 0;
    std::int64_t previousOffset = 0;
    while (true)
    {
        for (auto& sample : input)
            sample = signal (t++);
        previousOffset = buffer.offset();
        buffer.process (&in, &out, 64);
        if (buffer.offset() < previousOffset)
            break;
    }

    // The block that rewound went in at 10: the ten samples before it sit at 0 … 9.
    ASSERT_EQ (buffer.history().size(), 4096u);
    EXPECT_GT (previousOffset + 64, 4096);
    EXPECT_EQ (buffer.offset(), 10 + 64);
    const long blockStart = t - 64;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (buffer.history()[static_cast<size_t> (i)], signal (blockStart - 10 + i));
}

TEST (Buffer, windowsStayContinuousForAnyBlockSizesWithoutAllocating)
{
    constexpr int receptiveField = 37;
    constexpr int maxBlock = 61;
    WindowSum buffer (receptiveField);
    buffer.SetMaxBufferSize (maxBlock);

    const int sizes[] = { 0, 1, maxBlock, 13, 7, maxBlock, 0, 29 };
    std::vector<float> input (maxBlock), output (maxBlock);
    float* in = input.data();
    float* out = output.data();

    long t = 0;
    for (int round = 0; round < 60; ++round) // several rewinds
        for (const int n : sizes)
        {
            for (int i = 0; i < n; ++i)
                input[static_cast<size_t> (i)] = signal (t + i);
            {
                ScopedAllocationCounter counter;
                buffer.process (&in, &out, n);
                ASSERT_EQ (counter.count(), 0) << "block of " << n;
            }
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (output[static_cast<size_t> (i)], expectedWindowSum (t + i, receptiveField), 1e-4f) << "frame " << t + i;
            t += n;
        }
}

TEST (Buffer, preparingForALargerBlockKeepsTheHistory)
{
    WindowSum buffer (4);
    std::vector<float> input (8), output (8);
    float* in = input.data();
    float* out = output.data();
    for (int i = 0; i < 8; ++i)
        input[static_cast<size_t> (i)] = signal (i);
    buffer.process (&in, &out, 8);

    buffer.SetMaxBufferSize (1024);
    EXPECT_GE (buffer.history().size(), 32u * 1024u + 4u);

    for (int i = 0; i < 8; ++i)
        input[static_cast<size_t> (i)] = signal (8 + i);
    buffer.process (&in, &out, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (output[static_cast<size_t> (i)], expectedWindowSum (8 + i, 4), 1e-5f);
}

TEST (Buffer, refusesANegativeReceptiveField)
{
    EXPECT_THROW (WindowSum (-1), std::runtime_error);
}
