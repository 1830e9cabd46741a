#include "processor/AmpProcessor.h"
#include "processor/DemoLoops.h"
#include "processor/Editions.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace kestruneamp;

namespace
{
// Writes a short loop of a sine into the developer loop folder of the temporary home.
void writeLoop (const DemoLoopTable& table, int row, int channels, double rate, int samples)
{
    const auto home = juce::File (juce::String (wendmark::platform::home().string()));
    const auto file = home.getChildFile (table.folder).getChildFile (table.files[row]);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::AudioBuffer<float> audio (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, 0.5f * std::sin (0.01f * static_cast<float> (i * (c + 1))));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                          static_cast<unsigned int> (channels), 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, samples);
}
} // namespace

TEST (DemoLoops, theBassAndTheOtherChainsHaveTablesOfTheirOwn)
{
    const auto& bass = demoLoops (true);
    const auto& other = demoLoops (false);

    EXPECT_EQ (bass.folder, "IdeaProjects/kestrune-amp/.private/loops/bass-clean");
    EXPECT_EQ (other.folder, "IdeaProjects/kestrune-amp/.private/loops");
    ASSERT_EQ (bass.names.size(), 5);
    ASSERT_EQ (other.names.size(), 9);
    EXPECT_EQ (bass.files.size(), bass.names.size());
    EXPECT_EQ (other.files.size(), other.names.size());
    EXPECT_EQ (bass.names[3], "Deep Space is My Home");
    EXPECT_EQ (bass.files[3], "deep-space-is-my-home.wav");
    EXPECT_EQ (other.names[6], "Tin Lantern");
    EXPECT_EQ (other.files[8], "quiet-harbour.wav");
}

TEST (DemoLoops, loadsAClampedRowWholeAtItsOwnRateAndKeepsTheOldLoopWhenAFileIsMissing)
{
    const auto& table = demoLoops (true);
    writeLoop (table, 0, 1, 44100.0, 4410);
    writeLoop (table, 4, 2, 48000.0, 960);

    AmpProcessor processor (editions::kestruneBass());
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.demoLoop().loadedIndex(), -1);

    processor.loadDemoLoop (-3);
    EXPECT_EQ (processor.demoLoop().loadedIndex(), 0);
    EXPECT_EQ (processor.demoLoop().numChannels(), 1);
    EXPECT_EQ (processor.demoLoop().numSamples(), 4410);
    EXPECT_EQ (processor.demoLoop().loopRate(), 44100.0);
    EXPECT_EQ (processor.demoLoop().hostRate(), 48000.0);

    processor.demoLoop().setPosition (100.0);
    processor.loadDemoLoop (1); // not on disk
    EXPECT_EQ (processor.demoLoop().loadedIndex(), 1);
    EXPECT_EQ (processor.demoLoop().numSamples(), 4410);
    EXPECT_EQ (processor.demoLoop().position(), 100.0);

    processor.loadDemoLoop (99);
    EXPECT_EQ (processor.demoLoop().loadedIndex(), 4);
    EXPECT_EQ (processor.demoLoop().numChannels(), 2);
    EXPECT_EQ (processor.demoLoop().loopRate(), 48000.0);
    EXPECT_EQ (processor.demoLoop().position(), 0.0);
    EXPECT_FALSE (processor.demoLoop().isPlaying()); // loading neither starts nor stops playback
}

TEST (DemoLoops, thePlayToggleRewindsAPlayingLoopBeforeItStopsAndStartsAStoppedOneInPlace)
{
    DemoLoopPlayer player;
    player.setPosition (1234.0);

    EXPECT_TRUE (player.togglePlaying());
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.position(), 1234.0);

    player.setPosition (99.0);
    EXPECT_FALSE (player.togglePlaying());
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.position(), 0.0);
}

TEST (DemoLoops, readsNoMoreFramesThanTheFileHoldsWhateverItsHeaderClaims)
{
    const auto& table = demoLoops (true);
    writeLoop (table, 2, 2, 48000.0, 1000);
    const auto file = juce::File (juce::String (wendmark::platform::home().string())).getChildFile (table.folder).getChildFile (table.files[2]);

    // The data chunk claims half a billion frames (two gigabytes of 16-bit stereo).
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    const auto at = std::search (data, data + bytes.getSize(), "data", "data" + 4) - data;
    ASSERT_LT (static_cast<size_t> (at) + 8, bytes.getSize());
    const auto claimed = juce::ByteOrder::swapIfBigEndian (static_cast<std::uint32_t> (0x7ffffff0u));
    std::memcpy (data + at + 4, &claimed, 4); // the little-endian size follows the chunk name
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    AmpProcessor processor (editions::kestruneBass());
    processor.prepareToPlay (48000.0, 256);
    processor.loadDemoLoop (2);
    EXPECT_GE (processor.demoLoop().numSamples(), 1000);
    EXPECT_LE (processor.demoLoop().numSamples(), file.getSize() / 4); // what the file's bytes hold
}

TEST (DemoLoops, aLoopPlaysAtItsOwnRateIntoEveryChannel)
{
    // A mono ramp at 44.1 kHz into a stereo block at 48 kHz: loop sample floor (i × 44.1 / 48)
    // on both channels, and the position moves on by 44,100 / 48,000 per sample.
    DemoLoopPlayer player;
    player.prepare (48000.0);
    juce::AudioBuffer<float> ramp (1, 44100);
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, static_cast<float> (i));
    player.swapIn (std::move (ramp), 44100.0);
    player.setPlaying (true);

    juce::AudioBuffer<float> block (2, 480);
    block.clear();
    EXPECT_TRUE (player.playInto (block.getArrayOfWritePointers(), 2, 480));
    for (const int i : { 0, 1, 12, 13, 479 })
    {
        EXPECT_EQ (block.getSample (0, i), std::floor (i * 44100.0 / 48000.0)) << i;
        EXPECT_EQ (block.getSample (1, i), block.getSample (0, i)) << i;
    }
    EXPECT_NEAR (player.position(), 441.0, 1e-9);
}

TEST (DemoLoopRace, stoppingAgainstTheAudioThreadAlwaysLeavesTheLoopRewound)
{
    // The strip's button against processBlock: every stop rewinds, and no block steps a stopped
    // loop on afterwards, however the two threads meet. Under TSan it also checks the hand-over.
    const auto& table = demoLoops (true);
    writeLoop (table, 0, 1, 48000.0, 4800);
    AmpProcessor processor (editions::kestruneBass());
    processor.prepareToPlay (48000.0, 64);
    processor.loadDemoLoop (0);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        while (! done)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    auto& loop = processor.demoLoop();
    for (int round = 0; round < 200; ++round)
    {
        EXPECT_TRUE (loop.togglePlaying());
        for (const int start = blocks; blocks < start + 2;)
            std::this_thread::yield();
        EXPECT_FALSE (loop.togglePlaying());
        for (const int start = blocks; blocks < start + 2;)
            std::this_thread::yield();
        EXPECT_EQ (loop.position(), 0.0) << round;
    }

    done = true;
    audio.join();
}

TEST (DemoLoops, aFrameWiderThanTheReadersBufferIsRefusedRatherThanReadForever)
{
    const auto& table = demoLoops (true);
    writeLoop (table, 1, 2, 48000.0, 40000);
    const auto file = juce::File (juce::String (wendmark::platform::home().string())).getChildFile (table.folder).getChildFile (table.files[1]);

    // The format chunk claims 4,096 channels: 8,192 bytes a frame, wider than the reader's buffer.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    const auto at = std::search (data, data + bytes.getSize(), "fmt ", "fmt " + 4) - data;
    ASSERT_LT (static_cast<size_t> (at) + 12, bytes.getSize());
    const auto channels = juce::ByteOrder::swapIfBigEndian (static_cast<std::uint16_t> (4096));
    std::memcpy (data + at + 10, &channels, 2); // after the chunk's name, size and format tag
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    AmpProcessor processor (editions::kestruneBass());
    processor.prepareToPlay (48000.0, 256);
    processor.loadDemoLoop (1);
    EXPECT_EQ (processor.demoLoop().numSamples(), 0);
}
