#include "AllocationCounter.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

using kestrune::testing::EditorFixture;
using kestrune::testing::ScopedAllocationCounter;

TEST (InstrumentAllocations, theInstrumentsTicksAllocateNothing)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "allocation counting is partial in this build";
    EditorFixture f;
    auto& editor = f.open();
    auto& meters = f.processor.renderChain().published().meters;
    editor.gateConsoleView().handleResult (kestruneamp::GateConsole::learn, std::nullopt);
    editor.inRulerView().setVisible (true);

    ScopedAllocationCounter counter;
    for (int tick = 0; tick < 60; ++tick)
    {
        meters.inputLevelDb = -60.0f + static_cast<float> (tick % 7);
        editor.inColumnView().timerCallback();
        editor.outColumnView().timerCallback();
        editor.tunerStripView().timerCallback();
        editor.gateConsoleView().learner.tick();
        editor.learnOverlayView().timerCallback();
        editor.inRulerView().timerCallback();
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_TRUE (editor.gateConsoleView().learner.isActive());
}

TEST (InstrumentAllocations, theInstrumentPaintsAllocateTheSameEveryTime)
{
    if (! kestrune::testing::allocationCountingWorks())
        GTEST_SKIP() << "allocation counting is partial in this build";
    EditorFixture f;
    auto& editor = f.open();
    editor.gateConsoleView().handleResult (kestruneamp::GateConsole::learn, std::nullopt);
    for (int tick = 0; tick < 40; ++tick)
        editor.gateConsoleView().learner.tick();

    for (juce::Component* part : { static_cast<juce::Component*> (&editor.tunerStripView()),
                                   static_cast<juce::Component*> (&editor.inColumnView()),
                                   static_cast<juce::Component*> (&editor.learnOverlayView()) })
    {
        juce::Image image (juce::Image::ARGB, std::max (part->getWidth(), 1), std::max (part->getHeight(), 1), true,
                           juce::SoftwareImageType());
        const auto paintOnce = [&] {
            juce::Graphics g (image);
            part->paintEntireComponent (g, true);
        };
        paintOnce();
        std::int64_t one = 0;
        {
            ScopedAllocationCounter counter;
            paintOnce();
            one = counter.count();
        }
        ScopedAllocationCounter counter;
        for (int i = 0; i < 20; ++i)
            paintOnce();
        EXPECT_EQ (counter.count(), 20 * one) << part->getName();
    }
}
