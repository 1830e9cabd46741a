#include "processor/AmpProcessor.h"
#include "processor/DemoLoops.h"
#include "processor/Editions.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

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
