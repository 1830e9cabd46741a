#include "faceplate/webexport/RiffPlayer.h"
#include "faceplate/webexport/WebFaceplate.h"

#include "BareProcessor.h"
#include "EditorFixture.h"
#include "LiveShotFiles.h"
#include "MessageLoop.h"
#include "TestDevices.h"
#include "faceplate/WebFaceplateHooks.h"
#include "kit/LiveSpectrum.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "tables/Palette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

using namespace kestruneamp;

namespace
{
// A processor that notes when each block came (on the test's clock, when it gives one) and keeps
// the first blocks' input. Its notes are made before the test reads them and read after the player
// has stopped.
class CountingProcessor : public kestrune::testing::BareProcessor
{
public:
    explicit CountingProcessor (int inputs)
        : BareProcessor (BusesProperties()
                             .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (inputs), inputs > 0)
                             .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        times.reserve (4096);
        kept.setSize (2, 4 * RiffPlayer::blockSize);
        kept.clear();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto block = static_cast<int> (times.size());
        if (times.size() < times.capacity())
            times.push_back (clock != nullptr ? *clock : juce::Time::getMillisecondCounterHiRes());
        if (block < 4)
            for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
                kept.copyFrom (c, block * RiffPlayer::blockSize, buffer, c, 0, RiffPlayer::blockSize);
        widest = std::max (widest, buffer.getNumChannels());
        blocks.fetch_add (1);
    }

    const double* clock = nullptr;
    std::vector<double> times;
    juce::AudioBuffer<float> kept;
    int widest = 0;
    std::atomic<int> blocks { 0 };
};

juce::AudioBuffer<float> ramp (int length)
{
    juce::AudioBuffer<float> riff (1, length);
    for (int i = 0; i < length; ++i)
        riff.setSample (0, i, static_cast<float> (i + 1));
    return riff;
}

bool riffThreadRuns()
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == "live still riff")
            return true;
    return false;
}

// The processor's parameter as a plain value.
float plain (AmpProcessor& processor, const char* id)
{
    auto* parameter = processor.parameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

struct ScopedVariables
{
    explicit ScopedVariables (std::initializer_list<std::pair<const char*, juce::String>> values)
    {
        for (const auto& [name, value] : values)
        {
            ::setenv (name, value.toRawUTF8(), 1);
            names.push_back (name);
        }
    }
    ~ScopedVariables()
    {
        for (const auto* name : names)
            ::unsetenv (name);
    }
    std::vector<const char*> names;
};
} // namespace

TEST (LiveShot, theScaleTheWideCanvasAndThePictureWords)
{
    const std::pair<const char*, float> scales[] { { "0.5", 1.0f }, { "12", 8.0f }, { "x", 1.0f }, { "", 2.0f }, { "3.5", 3.5f } };
    for (const auto& [text, scale] : scales)
        EXPECT_EQ (WebFaceplate::liveShotScale (text), scale) << text;

    juce::Image face (juce::Image::ARGB, 1768, 1424, false, juce::SoftwareImageType());
    face.clear (face.getBounds(), juce::Colours::white);
    const auto canvas = WebFaceplate::onWideCanvas (face);
    EXPECT_EQ (canvas.getWidth(), 2880);
    EXPECT_EQ (canvas.getHeight(), 1620);
    EXPECT_EQ (canvas.getPixelAt (555, 98), theme::ground);
    EXPECT_EQ (canvas.getPixelAt (556, 97), theme::ground);
    EXPECT_EQ (canvas.getPixelAt (556, 98), juce::Colours::white);
    EXPECT_EQ (canvas.getPixelAt (556 + 1767, 98 + 1423), juce::Colours::white);
    EXPECT_EQ (canvas.getPixelAt (556 + 1768, 98 + 1423), theme::ground);
    const auto empty = WebFaceplate::onWideCanvas ({});
    EXPECT_EQ (empty.getHeight(), 196);
    EXPECT_EQ (empty.getWidth(), 348);

    const std::pair<const char*, int> words[] { { " tone ", 3 }, { "eq", 7 }, { "Photo", 6 }, { "SHAPE", 0 }, { "PHOTOS", -1 }, { "", -1 } };
    for (const auto& [text, mode] : words)
        EXPECT_EQ (WebFaceplate::pictureWord (text), mode) << text;
}

TEST (RiffPlayer, aShortRiffLoopsWithoutAGapIntoEveryInputAndNoInputsStillStep)
{
    CountingProcessor processor (2);
    {
        RiffPlayer player (processor, ramp (100), 48000.0);
        player.startThread();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return processor.blocks.load() >= 4; }, 5000));
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4 * RiffPlayer::blockSize; ++i)
            ASSERT_EQ (processor.kept.getSample (c, i), static_cast<float> (i % 100 + 1)) << c << " " << i;

    CountingProcessor silent (0);
    {
        RiffPlayer player (silent, ramp (100), 48000.0);
        player.startThread();
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return silent.blocks.load() >= 4; }, 5000));
    }
    EXPECT_EQ (silent.widest, 2);
    EXPECT_EQ (silent.kept.getMagnitude (0, 4 * RiffPlayer::blockSize), 0.0f);
}

TEST (RiffPlayer, playsTheRiffsRateInRealTimeWithoutDrift)
{
    // Nine seconds and a half of playing on a clock that only the player's waits move, so the pace
    // is checked without waiting for it (and without a busy machine's late wake-ups).
    CountingProcessor processor (1);
    double now = 1000.0; // the player's thread alone reads and moves it while it runs
    processor.clock = &now;
    RiffPlayer player (processor, ramp (48000), 48000.0);
    const auto started = now;
    player.clock = [&now] { return now; };
    player.pause = [&] (int milliseconds) {
        ASSERT_GE (milliseconds, 1);
        now += milliseconds;
        if (now - started > 9500.0)
            player.signalThreadShouldExit();
    };
    player.startThread();
    ASSERT_TRUE (player.waitForThreadToExit (60000));

    // 187.5 blocks a second: whole-millisecond waits, the fractions kept in the target time.
    const auto expected = 9.0 * 48000.0 / RiffPlayer::blockSize;
    const auto& times = processor.times;
    const auto inNine = std::count_if (times.begin(), times.end(), [&] (double t) { return t - started < 9000.0; });
    EXPECT_NEAR (static_cast<double> (inNine), expected, 1.0);
    // No block starts before its time (a wait is cut to whole milliseconds, and none is made for
    // less than one), so the pace cannot run ahead.
    const auto blockMs = RiffPlayer::blockSize * 1000.0 / 48000.0;
    for (size_t k = 0; k < times.size(); ++k)
        ASSERT_GE (times[k] - started, static_cast<double> (k) * blockMs - 1.5) << k;
}

TEST (LiveShot, aChannelIsFoundByItsFullLabelElseByItsItemsNameElseTheCurrentItemsLastCrunch)
{
    const kestrune::testing::ScopedDevices devices (kestrune::testing::editionWithEditor().name,
                                                    { { .folder = "Trio A", .rigId = "trio-a", .family = "Trio" },
                                                      { .folder = "Trio B", .rigId = "trio-b", .family = "Trio" },
                                                      { .folder = "Trio C", .rigId = "trio-c", .family = "Trio" },
                                                      { .folder = "Bolt Clean", .rigId = "bolt-1", .family = "Bolt" },
                                                      { .folder = "Bolt Crunch", .rigId = "bolt-2", .family = "Bolt" },
                                                      { .folder = "Bolt Crunch.2", .rigId = "bolt-3", .family = "Bolt" } });
    kestrune::testing::EditorFixture fixture;
    auto& processor = fixture.processor;
    auto& amp = fixture.open().faceplateView().ampPanel();
    const auto& list = processor.capturedBlock().devices();
    const auto byId = [&] (const char* id) {
        for (int i = 0; i < list.size(); ++i)
            if (list.getReference (i).id == id)
                return i;
        return -2;
    };

    const std::pair<const char*, int> cases[] {
        { "trio b", byId ("trio-b") }, // name, space and label, any letter case
        { "B", -1 },                   // a label alone
        { "TRIO", byId ("trio-a") },   // the item's remembered channel: its first, never left
        { "Trio C", byId ("trio-c") }, // a full label wins over the name
        { "Nothing Here", -1 },
    };
    for (const auto& [pack, device] : cases)
        EXPECT_EQ (WebFaceplate::liveChannel (processor, amp.menuTree(), pack), device) << pack;

    auto* selected = processor.parameter ("preamp_device");
    selected->setValueNotifyingHost (selected->convertTo0to1 (static_cast<float> (byId ("trio-b"))));
    EXPECT_EQ (WebFaceplate::liveChannel (processor, amp.menuTree(), {}), -1); // no "Crunch" in the item
    selected->setValueNotifyingHost (selected->convertTo0to1 (static_cast<float> (byId ("bolt-1"))));
    const auto* bolt = findMenuItem (amp.menuTree(), byId ("bolt-1"));
    ASSERT_NE (bolt, nullptr);
    ASSERT_EQ (bolt->labels, juce::StringArray ({ "Clean", "Crunch", "Crunch" }));
    EXPECT_EQ (WebFaceplate::liveChannel (processor, amp.menuTree(), {}), bolt->devices[2]); // the last "Crunch"
}

TEST (LiveShot, theStartSetsTheShotsViewAndSettingsAndAClosedEditorEndsTheRunQuietly)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("live-in-process");
    folder.deleteRecursively();
    const auto riff = kestrune::testing::writeRiff (folder.getSiblingFile ("riff-in-process.wav"), 2, 44100.0, 4410);

    std::vector<std::pair<int, std::function<void()>>> waiting;
    WebFaceplateHooks::replaceDelay ([&waiting] (int milliseconds, std::function<void()> call) {
        waiting.emplace_back (milliseconds, std::move (call));
    });
    kestrune::testing::EditorFixture fixture;
    auto& processor = fixture.processor;
    auto& editor = fixture.open();
    auto& amp = editor.faceplateView().ampPanel();
    const bool expandedBefore = amp.isExpanded();
    const auto bands = amp.eqSection().bands;
    const auto width = editor.minimumWidth() + 100;
    {
        const ScopedVariables variables { { "KESTRUNEAMP_LIVE_SHOT_WIDTH", juce::String (width) + "px" },
                                          { "KESTRUNEAMP_LIVE_SHOT_PACK", " Nothing Here " },
                                          { "KESTRUNEAMP_LIVE_SHOT_GLYPHS", "1" },
                                          { "KESTRUNEAMP_LIVE_SHOT_OPEN", "1" },
                                          { "KESTRUNEAMP_LIVE_SHOT_PICTURE", " wave" },
                                          { "KESTRUNEAMP_LIVE_SHOT_COMP", "1" },
                                          { "KESTRUNEAMP_LIVE_SHOT_DRIVE", "1" } };
        WebFaceplate::startLiveShot (editor, folder, riff);
    }
    EXPECT_EQ (folder.getChildFile ("no-pack.txt").loadFileAsString(), "no channel named Nothing Here; played what was up");
    EXPECT_EQ (editor.logicalWidth(), width);
    EXPECT_TRUE (amp.showGlyphs);
    EXPECT_NE (amp.isExpanded(), expandedBefore);
    EXPECT_EQ (amp.picture(), CapturedBlockPanel::wavePicture);
    EXPECT_TRUE (amp.showLoudness);
    EXPECT_TRUE (showSpectraFlag (processor.getProduct())->load());
    EXPECT_FLOAT_EQ (plain (processor, "preamp_gain"), 6.0f);
    const float tones[] { 0.78f, 0.28f, 0.74f };
    for (size_t b = 0; b < std::min<size_t> (3, bands.size()); ++b)
    {
        if (auto* parameter = processor.parameter (bands[b].paramId))
        {
            EXPECT_NEAR (parameter->getValue(), tones[b], 1.0e-6f) << bands[b].name;
        }
    }
    EXPECT_NEAR (plain (processor, "delay_mix"), 22.0f, 0.05f);
    EXPECT_EQ (processor.getSampleRate(), 44100.0);
    EXPECT_EQ (processor.getBlockSize(), RiffPlayer::blockSize);
    // The thread names itself once it runs.
    EXPECT_TRUE (kestrune::testing::runMessagesUntil (riffThreadRuns, 5000));

    // The glyph flag holds the picture's tags in view.
    for (int tick = 0; tick < 8; ++tick)
        amp.tick();
    EXPECT_EQ (amp.tagAlpha(), 1.0f);

    // The shot is due nine seconds after the start; by then the editor is gone.
    fixture.editor.reset();
    // The editor stops the thread before it goes; the thread's last instructions after that can
    // keep it in the system's list of the process's threads a moment longer on a loaded machine.
    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([] { return ! riffThreadRuns(); }, 5000));
    WebFaceplateHooks::replaceDelay (nullptr);
    ASSERT_EQ (waiting.size(), 1u);
    EXPECT_EQ (waiting[0].first, 9000);
    waiting[0].second();
    EXPECT_FALSE (folder.getChildFile ("live.png").exists());
    EXPECT_FALSE (folder.getChildFile ("done.txt").exists());
}
