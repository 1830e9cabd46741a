#include "FaceplateTestProcessor.h"
#include "chain/AmpScopeFeed.h"
#include "faceplate/CompGraph.h"
#include "faceplate/DeviceScope.h"
#include "faceplate/OctaveScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using kestrune::testing::chainProduct;

// The render chain's writers race the views that read their rings on the message thread: the
// readers go through the feeds' atomics and drop what the writer may have overwritten.
TEST (FaceplateRace, theHistoryAndOctaveWritersRaceTheGraphAndTheScope)
{
    kestruneamp::AmpProcessor processor { chainProduct (1) };
    auto& published = processor.renderChain().published();
    published.compHistory.prepare (48000.0);
    published.octaveScope.prepare (48000.0);
    kestruneamp::CompGraph graph (processor);
    kestruneamp::OctaveScope scope (processor);
    graph.setSize (300, 180);
    scope.setSize (120, 150);

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        std::vector<float> signal (256), reduction (256, -6.0f);
        for (int b = 0; ! stop.load(); ++b)
        {
            for (std::size_t i = 0; i < signal.size(); ++i)
                signal[i] = 0.5f * std::sin (0.01f * static_cast<float> (b * 256 + static_cast<int> (i)) + 1.0f);
            published.compHistory.gather (signal.data(), signal.data(), signal.data(), reduction.data(), 256, false, true);
            published.octaveScope.chunk (signal.data(), signal.data(), 256);
        }
    });

    juce::Image image (juce::Image::ARGB, 300, 180, true, juce::SoftwareImageType());
    for (int round = 0; round < 200; ++round)
    {
        graph.pullHistory();
        scope.analyse();
        juce::Graphics g (image);
        graph.paintEntireComponent (g, true);
        scope.paintEntireComponent (g, true);
        for (const auto& entry : graph.historyEntries())
            ASSERT_TRUE (std::isfinite (entry.inputLevel));
    }
    stop = true;
    writer.join();
    EXPECT_LE (graph.validEntries(), kestruneamp::CompHistory::numColumns);
    EXPECT_LE (scope.validSamples(), kestruneamp::OctaveScopeFeed::size);
}

// The amp stage feeds the scope feed and the tap while a WAVE scope asks for new column counts
// (resizing) and TONE scopes take frames at both orders.
TEST (FaceplateRace, theAmpFeedAndTapRaceTheDeviceScopesThatResizeAndTakeFrames)
{
    auto feed = std::make_unique<kestruneamp::AmpScopeFeed>();
    auto tap = std::make_unique<kestruneamp::LiveSpectrum::Tap>();
    feed->prepare (48000.0);
    kestruneamp::DeviceScope wave (*feed, [] (double) { return 0.0; });
    kestruneamp::DeviceScope live (*feed, [] (double) { return 0.0; });
    kestruneamp::DeviceScope fine (*feed, [] (double) { return 0.0; });
    wave.mode = kestruneamp::DeviceScope::wave;
    live.mode = fine.mode = kestruneamp::DeviceScope::tone;
    live.tap = fine.tap = tap.get();
    fine.wantedOrder = 14;
    for (auto* s : { &wave, &live, &fine })
    {
        s->setSize (200, 100);
        s->setVisible (true);
    }

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        std::vector<float> in (256), out (256);
        for (int b = 0; ! stop.load(); ++b)
        {
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                in[i] = 0.5f * std::sin (0.03f * static_cast<float> (b * 256 + static_cast<int> (i)));
                out[i] = std::tanh (2.0f * in[i]);
            }
            feed->feed (in.data(), out.data(), 256);
            tap->feed (out.data(), 256);
            tap->publish ((b / 64) % 2 == 0 ? 11 : 14, 48000.0);
        }
    });

    juce::Image image (juce::Image::ARGB, 400, 100, true, juce::SoftwareImageType());
    for (int round = 0; round < 200; ++round)
    {
        wave.setSize (100 + (round % 7) * 40, 100);
        juce::Graphics g (image);
        for (auto* s : { &wave, &live, &fine })
        {
            s->tick();
            s->paintEntireComponent (g, true);
        }
    }
    stop = true;
    writer.join();
    EXPECT_LE (feed->binsInUse(), kestruneamp::AmpScopeFeed::maxBins);
}
