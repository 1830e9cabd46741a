#include "EditorFixture.h"
#include "WidgetEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using kestrune::testing::EditorFixture;

// The render chain's level meters race the instruments that read them on the message thread: the
// columns read the levels and clear the clip lamps by exchange, the gate learner reads the input
// level on every tick.
TEST (InstrumentRace, theMeterWritersRaceTheColumnsAndTheGateLearner)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& meters = f.processor.renderChain().published().meters;
    auto& in = editor.inColumnView();
    auto& out = editor.outColumnView();
    editor.gateConsoleView().handleResult (kestruneamp::GateConsole::learn, std::nullopt);

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        std::vector<float> signal (256);
        const float* channels[] { signal.data(), signal.data() };
        for (int b = 0; ! stop.load(); ++b)
        {
            const float gain = (b % 50 == 0) ? 1.5f : 0.3f;
            for (std::size_t i = 0; i < signal.size(); ++i)
                signal[i] = gain * std::sin (0.05f * static_cast<float> (i + static_cast<std::size_t> (b)));
            meters.measureInput (channels, 2, 256, false, false);
            meters.measureOutput (channels, 2, 256);
        }
    });

    juce::Image image (juce::Image::ARGB, in.getWidth(), in.getHeight(), true, juce::SoftwareImageType());
    for (int round = 0; round < 300; ++round)
    {
        in.timerCallback();
        out.timerCallback();
        editor.gateConsoleView().learner.tick();
        if (round % 10 == 0)
        {
            in.mouseDown (kestrune::testing::pressEvent (in, { 20.0f, 4.0f }, { 20.0f, 4.0f }));
            in.mouseUp (kestrune::testing::pressEvent (in, { 20.0f, 4.0f }, { 20.0f, 4.0f }, {}));
        }
        juce::Graphics g (image);
        in.paintEntireComponent (g, true);
        ASSERT_TRUE (std::isfinite (in.shownDb()));
    }
    stop = true;
    writer.join();
    EXPECT_GE (in.shownDb(), -90.0f);
    EXPECT_LE (in.peakLineDb(), 4.0f);
}
