#include "cabir/ReadIrFromMemory.h"

#include "IrFileBytes.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using namespace kestrune::testing;

namespace
{
std::optional<DecodedIr> decode (const juce::MemoryBlock& bytes)
{
    return decodeIr (bytes.getData(), bytes.getSize());
}

bool opens (const juce::MemoryBlock& bytes)
{
    return readIrFromMemory (bytes.getData(), bytes.getSize()) != nullptr;
}

using ChunkList = std::vector<std::pair<const char*, juce::MemoryBlock>>;

// A WAV of the format chunk, the chunks `before`, the data and the chunks `after`; with `pad`
// false the extra chunks go without the pad byte after an odd size.
juce::MemoryBlock wavWith (const std::vector<float>& samples, const IrFormat& f, const ChunkList& before,
                           const ChunkList& after = {}, bool pad = true)
{
    ByteWriter body;
    body.tag ("WAVE");
    wavChunk (body, "fmt ", wavFormat (f));
    for (const auto& [id, data] : before)
        wavChunk (body, id, data, pad);
    wavChunk (body, "data", sampleData (samples, f, false, true));
    for (const auto& [id, data] : after)
        wavChunk (body, id, data, pad);
    return container ("RIFF", body, false);
}

juce::MemoryBlock withSize32 (juce::MemoryBlock bytes, std::size_t at, std::uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        static_cast<std::uint8_t*> (bytes.getData())[at + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (value >> (8 * (bigEndian ? 3 - i : i)));
    return bytes;
}
} // namespace

TEST (ReadIrFromMemory, decodesChannelZeroOfEveryWavAndAiffVariant)
{
    struct Case
    {
        const char* what;
        IrFormat format;
        bool aiff, littleEndianAiff;
        float tolerance;
    };
    const Case cases[] = {
        { "wav 8-bit mono", { 8, false, 1, 48000.0 }, false, false, 1.0f / 64 },
        { "wav 16-bit stereo", { 16, false, 2, 44100.0 }, false, false, 1e-4f },
        { "wav 24-bit mono at 96 kHz", { 24, false, 1, 96000.0 }, false, false, 1e-6f },
        { "wav 32-bit stereo", { 32, false, 2, 48000.0 }, false, false, 1e-6f },
        { "wav float mono at 22,050 Hz", { 32, true, 1, 22050.0 }, false, false, 0.0f },
        { "wav float with six channels", { 32, true, 6, 88200.0 }, false, false, 0.0f },
        { "wav 24-bit at an odd rate", { 24, false, 1, 11025.0 }, false, false, 1e-6f },
        { "aiff 8-bit mono", { 8, false, 1, 48000.0 }, true, false, 1.0f / 64 },
        { "aiff 16-bit stereo", { 16, false, 2, 44100.0 }, true, false, 1e-4f },
        { "aiff 24-bit mono", { 24, false, 1, 32000.0 }, true, false, 1e-6f },
        { "aiff 32-bit stereo", { 32, false, 2, 192000.0 }, true, false, 1e-6f },
        { "aifc float mono", { 32, true, 1, 48000.0 }, true, false, 0.0f },
        { "aifc little-endian 16-bit", { 16, false, 2, 48000.0 }, true, true, 1e-4f },
    };

    const auto samples = decay (301);
    for (const auto& c : cases)
    {
        const auto bytes = c.aiff ? aiffBytes (samples, c.format, c.littleEndianAiff) : wavBytes (samples, c.format);
        const auto decoded = decode (bytes);
        ASSERT_TRUE (decoded.has_value()) << c.what;
        EXPECT_EQ (decoded->rate, c.format.rate) << c.what;
        ASSERT_EQ (decoded->samples.size(), samples.size()) << c.what;
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR (decoded->samples[i], samples[i], c.tolerance) << c.what << " at " << i;
    }
}

TEST (ReadIrFromMemory, acceptsAtMostFiveSecondsAtEightKilohertzTo768Kilohertz)
{
    struct Case
    {
        const char* what;
        double rate;
        int frames;
        bool accepted;
    };
    const Case cases[] = {
        { "exactly five seconds", 48000.0, 240000, true },
        { "one frame more", 48000.0, 240001, false },
        { "7,999 Hz", 7999.0, 100, false },
        { "8,000 Hz", 8000.0, 100, true },
        { "768,000 Hz", 768000.0, 100, true },
        { "768,001 Hz", 768001.0, 100, false },
        { "no frames", 48000.0, 0, false },
    };
    for (const auto& c : cases)
    {
        const std::vector<float> samples (static_cast<std::size_t> (c.frames), 0.25f);
        EXPECT_EQ (opens (wavBytes (samples, { 16, false, 1, c.rate })), c.accepted) << c.what;
    }
}

TEST (ReadIrFromMemory, refusesTruncatedAndLyingHeadersBeforeReadingThem)
{
    const IrFormat f { 16, false, 1, 48000.0 };
    const auto samples = decay (1000);
    const auto wav = wavBytes (samples, f);
    const auto aiff = aiffBytes (samples, f);

    // A chunk claiming 4 GB, which a decoder would allocate before reading it.
    juce::MemoryBlock bext (16);
    auto lyingBext = wavBytes (samples, f, "bext", bext);
    lyingBext = withSize32 (lyingBext, 40, 0xfffffff0u, false);

    // A second format chunk after the data widens the frame to two channels: the framework's
    // reader keeps the frame count it took at the data chunk, twice what the data holds then.
    const auto widenedAfterData = wavWith (samples, f, {}, { { "fmt ", wavFormat ({ 16, false, 2, 48000.0 }) } });

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "a wav cut in its data", juce::MemoryBlock (wav.getData(), wav.getSize() - 100) },
        { "a wav whose data chunk claims more than the file", wavBytes (samples, f, nullptr, {}, 2 * 2000) },
        { "a wav with a lying metadata chunk", lyingBext },
        { "a wav whose second format chunk after the data claims more frames", widenedAfterData },
        { "a wav cut in its header", juce::MemoryBlock (wav.getData(), 30) },
        { "an aiff cut in its sound data", juce::MemoryBlock (aiff.getData(), aiff.getSize() - 100) },
        { "an aiff whose common chunk claims more frames", aiffBytes (samples, f, false, 5000) },
        { "an aiff whose sound data starts past its end", withSize32 (aiff, 38 + 8, 0x7ffffff0u, true) },
        { "neither format", juce::MemoryBlock ("RIFX....WAVEfmt data", 20) },
        { "nothing", juce::MemoryBlock() },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (opens (c.bytes)) << c.what;
        EXPECT_FALSE (decode (c.bytes).has_value()) << c.what;
    }

    EXPECT_TRUE (opens (wav));
    EXPECT_TRUE (opens (aiff));
}

TEST (ReadIrFromMemory, stepsOverThePadByteAfterAnOddSizedChunk)
{
    const IrFormat f { 16, false, 1, 48000.0 };
    const auto samples = decay (500);
    const ChunkList oddChunks { { "LIST", juce::MemoryBlock ("odd", 3) }, { "junk", juce::MemoryBlock ("12345", 5) } };

    const auto decoded = decode (wavWith (samples, f, oddChunks));
    ASSERT_TRUE (decoded.has_value());
    ASSERT_EQ (decoded->samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR (decoded->samples[i], samples[i], 1e-4f) << i;

    // Without the pad byte the next chunk header is read one byte early: the file is broken and
    // refused.
    EXPECT_FALSE (opens (wavWith (samples, f, oddChunks, {}, false)));
}

TEST (ReadIrFromMemory, refusesSampleFormatsTheReadersCannotDecode)
{
    auto twelveBit = wavBytes (decay (100), { 16, false, 1, 48000.0 });
    static_cast<std::uint8_t*> (twelveBit.getData())[34] = 12; // bits per sample
    EXPECT_FALSE (opens (twelveBit));

    // A frame wider than the reader takes in one pass would never advance.
    const std::vector<float> one (4, 0.1f);
    EXPECT_FALSE (opens (wavBytes (one, { 32, false, 2000, 48000.0 })));
    EXPECT_TRUE (opens (wavBytes (one, { 32, false, 64, 48000.0 })));
}
