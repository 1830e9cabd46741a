// Edition A's editor at rest in a window on the test's virtual screen (label "xvfb"), as its
// standalone application shows it with no audio device: once it has settled nothing in it asks for
// a repaint and the window paints nothing, while what moves (a level, a note, a control) shows.
#include "MessageLoop.h"
#include "PaintsCounted.h"
#include "RepaintWitness.h"
#include "ServerInput.h"

#include "faceplate/AmpEditor.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/PreferenceCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace kestruneamp;
using kestrune::testing::runMessagesUntil;

namespace
{
constexpr int eventWait = 60000; // each wait ends as soon as its event is in

using PaintsCounted = kestrune::testing::PaintsCounted<AmpEditor>;

// Edition A's record opening that editor, as the application opens its own: the processor knows
// it as its editor, and runs the tuner for it.
const Product& countedEdition()
{
    static const Product product = [] {
        auto record = editions::kestruneBass();
        record.createEditor = [] (AmpProcessor& processor) -> juce::AudioProcessorEditor* { return new PaintsCounted (processor); };
        return record;
    }();
    return product;
}

// A 30 Hz timer of the test's, started after the editor's: the editor's views tick at most as
// slowly as 4 Hz, so by its eighth tick each of them has ticked, and its ticks count a stretch in
// the views' own steps, however busy the machine.
struct Ticks : private juce::Timer
{
    Ticks() { startTimerHz (30); }
    ~Ticks() override { stopTimer(); }
    void timerCallback() override { ++count; }

    int count = 0;
};

// Runs the message loop until no repaint was asked for during `quiet` ticks in a row.
bool settles (const kestrune::testing::RepaintWitness& witness, const Ticks& ticks, int quiet)
{
    int askedBefore = -1, since = 0;
    return runMessagesUntil (
        [&] {
            if (witness.count() != askedBefore)
            {
                askedBefore = witness.count();
                since = ticks.count;
            }
            return ticks.count - since >= quiet;
        },
        eventWait);
}
} // namespace

TEST (AmpEditorAtRest, asksForNoRepaintAndWhatMovesStillShows)
{
    kestrune::testing::ServerInput input;
    ASSERT_TRUE (input.ready()) << "no X server with its test extension";
    // The pointer off the window: a grip or a picture under it lights, as a user's hover makes it.
    input.move ({ 1919, 1079 });

    AmpProcessor processor (countedEdition());
    for (const char* id : { "octave_present", "filter_present", "chorus_present", "delay_present", "reverb_present" })
        processor.parameter (id)->setValueNotifyingHost (1.0f);
    std::unique_ptr<PaintsCounted> editor (dynamic_cast<PaintsCounted*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto& witness = kestrune::testing::RepaintWitness::on (*editor);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);

    // Settled: the first paint done, the default cabinet's impulse response in, every view past
    // its first tick, and then a second of its ticks without a repaint.
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->paints > 0 && processor.cabSynthPool().getNumJobs() == 0; }, eventWait))
        << "the window never painted, or the cabinet's impulse response never came";
    Ticks ticks;
    ASSERT_TRUE (runMessagesUntil ([&] { return ticks.count >= 8; }, eventWait)) << "the test's timer never ticked";

    auto& amp = editor->faceplateView().ampPanel();
    auto& display = *prefs::tunerDisplay (processor.getProduct());
    struct Rest
    {
        const char* what;
        std::function<void()> setUp;
    };
    const Rest rests[] {
        { "as it opens", {} },
        { "with the AMP picture on SHAPE", [&] { amp.setPicture (0); } },
        { "on TONE", [&] { amp.setPicture (CapturedBlockPanel::tonePicture); } },
        { "on WAVE", [&] { amp.setPicture (CapturedBlockPanel::wavePicture); } },
        { "with the tuner's strobe display", [&] {
             amp.setPicture (CapturedBlockPanel::eqPicture);
             display = 1;
         } },
        { "with the setup panel open", [&] {
             display = 0;
             editor->setupPanelView().refreshCurrentPage();
             editor->setupPanelView().setVisible (true);
         } },
    };
    for (const auto& rest : rests)
    {
        if (rest.setUp)
            rest.setUp();
        ASSERT_TRUE (settles (witness, ticks, 30)) << "the editor " << rest.what << " never came to rest:" << witness.askers();
        witness.clear();
        const int paintsAtRest = editor->paints, ticksAtRest = ticks.count;
        ASSERT_TRUE (runMessagesUntil ([&] { return ticks.count - ticksAtRest >= 45; }, eventWait)) << "the test's timer stopped";
        EXPECT_EQ (witness.count(), 0) << "repaints of the editor at rest " << rest.what << ":" << witness.askers();
        EXPECT_EQ (editor->paints - paintsAtRest, 0) << "paints of the editor at rest " << rest.what;
    }

    // What moves shows: each change brings a repaint asked by the view that shows it, and a paint.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const auto playA1 = [&] {
        for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 55.0 / 48000.0)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * phase)));
        processor.processBlock (buffer, midi);
    };
    struct Change
    {
        const char* what;
        const char* shownBy;
        std::function<void()> make;
        std::function<void()> meanwhile;
        std::function<void()> setUp = {}; // before the editor comes to rest
    };
    const auto toggle = [&] (const char* id) {
        auto* parameter = processor.parameter (id);
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    };
    const Change changes[] {
        { "a switch of the open setup panel's page, set by the host", "kestruneamp::SettingsList", [&] { toggle ("pack_level_comp"); }, {} },
        { "the output level", "kestruneamp::VolumeColumn", [&] { processor.renderChain().published().meters.outputLevelDb.store (-6.0f); }, {}, [&] { editor->setupPanelView().setVisible (false); } },
        { "the delay's repeats", "kestruneamp::DelayBlock::CombView", [&] {
             auto* repeats = processor.parameter ("delay_repeats");
             repeats->setValueNotifyingHost (repeats->getValue() < 0.5f ? 0.9f : 0.1f);
         },
          {} },
        { "a tone at the amp's output, in frames as the audio thread hands them over", "kestruneamp::EqCurve", {}, [&] {
             auto& tap = processor.renderChain().published().spectrumTaps[RenderChain::ampOutTap];
             if (tap.ready.load (std::memory_order_acquire) != 0)
                 return;
             for (int k = 0; k < 2048; ++k)
                 tap.frame[static_cast<size_t> (k)] = 0.25f * static_cast<float> (std::sin (0.1 * k));
             tap.frameSize = 2048;
             tap.order = 11;
             tap.ready.store (1, std::memory_order_release);
         } },
        { "an A played into the tuner", "kestruneamp::TunerStrip", {}, playA1 },
        { "that A at the amp, on SHAPE", "kestruneamp::DeviceScope", {}, playA1, [&] { amp.setPicture (0); } },
    };
    for (const auto& change : changes)
    {
        if (change.setUp)
            change.setUp();
        ASSERT_TRUE (settles (witness, ticks, 8)) << "the editor never came to rest before " << change.what << ":" << witness.askers();
        witness.clear();
        const int paintsBefore = editor->paints;
        if (change.make)
            change.make();
        const std::string view (change.shownBy);
        EXPECT_TRUE (runMessagesUntil (
            [&] {
                if (change.meanwhile)
                    change.meanwhile();
                return witness.askedBy (view) && editor->paints > paintsBefore;
            },
            eventWait))
            << change.what << " brought no repaint of " << view << "; asked:" << witness.askers();
    }
    processor.releaseResources();
    editor->removeFromDesktop();
}
