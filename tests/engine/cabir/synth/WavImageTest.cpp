#include "cabir/ReadIrFromMemory.h"
#include "cabir/synth/WavImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using cabir::synth::wavImage24;

namespace
{
std::uint32_t wavField (const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint32_t (bytes.at (offset + i)) << (8 * i);
    return value;
}

// The sample at index i of the image's data, sign-extended from 24 bits.
std::int32_t wavSample (const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    const auto raw = wavField (bytes, 44 + 3 * i, 3);
    return static_cast<std::int32_t> (raw << 8) >> 8;
}
} // namespace

TEST (WavImage, writesTheHeaderFieldByField)
{
    const auto bytes = wavImage24 (std::vector<float> (4800, 0.25f));
    ASSERT_EQ (bytes.size(), 14444u);
    EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ (std::string (bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ (std::string (bytes.begin() + 36, bytes.begin() + 40), "data");
    const struct
    {
        std::size_t offset, size;
        std::uint32_t value;
    } fields[] {
        { 4, 4, 14436 },
        { 16, 4, 16 },
        { 20, 2, 1 },
        { 22, 2, 1 },
        { 24, 4, 48000 },
        { 28, 4, 144000 },
        { 32, 2, 3 },
        { 34, 2, 24 },
        { 40, 4, 14400 },
    };
    for (const auto& field : fields)
        EXPECT_EQ (wavField (bytes, field.offset, field.size), field.value) << "offset " << field.offset;
}

TEST (WavImage, padsAnOddDataSizeAndCountsThePadInTheLength)
{
    const auto bytes = wavImage24 (std::vector<float> (4801, 0.25f));
    ASSERT_EQ (bytes.size(), 14448u);
    EXPECT_EQ (wavField (bytes, 40, 4), 14403u);
    EXPECT_EQ (wavField (bytes, 4, 4), 14440u);
    EXPECT_EQ (bytes.back(), 0);

    const auto empty = wavImage24 ({});
    ASSERT_EQ (empty.size(), 44u);
    EXPECT_EQ (wavField (empty, 40, 4), 0u);
    EXPECT_EQ (wavField (empty, 4, 4), 36u);
}

TEST (WavImage, clampsScalesAndRoundsHalvesAwayFromZero)
{
    constexpr float lsb = 1.0f / 8388608.0f;
    const struct
    {
        float sample;
        std::int32_t written;
    } cases[] {
        { 1.0f, 8388607 },
        { 2.0f, 8388607 },
        { -1.0f, -8388608 },
        { -3.0f, -8388608 },
        { 0.5f, 4194304 },
        { 0.0f, 0 },
        { 1.5f * lsb, 2 },
        { -1.5f * lsb, -2 },
        { 0.5f * lsb, 1 },
        { -0.5f * lsb, -1 },
        { 0.25f * lsb, 0 },
        { -2.0f * lsb, -2 },
    };
    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back (c.sample);
    const auto bytes = wavImage24 (samples);
    for (std::size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (wavSample (bytes, i), cases[i].written) << cases[i].sample;
}

TEST (WavImage, readsBackThroughTheImpulseResponseReader)
{
    std::vector<float> samples (4801);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin (0.01f * static_cast<float> (i)) * std::exp (-0.001f * static_cast<float> (i));
    const auto bytes = wavImage24 (samples);

    const auto reader = kestruneamp::readIrFromMemory (bytes.data(), bytes.size());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, 4801);

    const auto decoded = kestruneamp::decodeIr (bytes.data(), bytes.size());
    ASSERT_TRUE (decoded.has_value());
    ASSERT_EQ (decoded->samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR (decoded->samples[i], samples[i], 1.0 / 8388608.0) << i;
}
