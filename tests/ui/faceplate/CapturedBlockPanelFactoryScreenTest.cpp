// Edition A's editor over the build's factory folder, in a window of its own on the test's virtual
// screen: what the AMP block's header shows once each factory device's capture plays.
#include "EditionSound.h"
#include "FactoryShare.h"
#include "GoldenImage.h"
#include "MessageLoop.h"
#include "ServerInput.h"

#include "editions/Products.h"
#include "faceplate/AmpEditor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace kestruneamp;

namespace
{
// The "loudness" a capture file's metadata carries; none when it carries none.
std::optional<double> taggedLoudness (const std::filesystem::path& file)
{
    std::ifstream in (file);
    const auto document = nlohmann::json::parse (in, nullptr, false);
    if (! document.is_object() || ! document.contains ("metadata") || ! document["metadata"].contains ("loudness"))
        return std::nullopt;
    return document["metadata"]["loudness"].get<double>();
}
} // namespace

// Every factory device's captures carry their loudness: once the capture that dominates the mix
// plays, the badge reads that loudness "tagged", and the screen shows it so (the badge first
// painted while nothing played yet is painted again).
TEST (CapturedBlockPanelFactory, theBadgeOfEveryFactoryDeviceShowsItsCapturesTaggedLoudnessOnTheScreen)
{
    constexpr int settleWait = 30000; // each wait ends as soon as its condition holds
    kestrune::testing::ScopedFactoryShare share;
    kestrune::testing::ServerInput screen;
    ASSERT_TRUE (screen.ready()) << "no X server";
    firstrun::EditionSound sound (ampProduct(), kestrune::testing::pumpMessages);
    auto& processor = sound.processor();
    AmpEditor editor (processor);
    editor.addToDesktop (0);
    editor.setTopLeftPosition (0, 0);
    editor.setVisible (true);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }, settleWait));
    auto& panel = editor.faceplateView().ampPanel();

    const auto& devices = processor.capturedBlock().devices();
    ASSERT_GE (devices.size(), 2);
    for (int device = 0; device < devices.size(); ++device)
    {
        SCOPED_TRACE (devices.getReference (device).displayName());
        auto* selection = processor.parameter ("preamp_device");
        selection->beginChangeGesture();
        selection->setValueNotifyingHost (selection->convertTo0to1 (static_cast<float> (device)));
        selection->endChangeGesture();
        const auto wanted = devices.getReference (device).file;
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return sound.device() != nullptr && sound.device()->file == wanted; }, settleWait));
        ASSERT_TRUE (sound.settle (settleWait));

        const auto& player = processor.capturedBlock().player();
        const auto& pair = player.stagePair();
        const auto file = player.shownMix() > 0.5f ? pair.fileB : pair.fileA;
        const auto& files = player.appliedUnit().unit.captures.files;
        ASSERT_TRUE (file >= 0 && static_cast<size_t> (file) < files.size());
        const auto loudness = taggedLoudness (sound.device()->file.getChildFile (files[static_cast<size_t> (file)].file).getFullPathName().toStdString());
        ASSERT_TRUE (loudness.has_value()) << files[static_cast<size_t> (file)].file;
        EXPECT_TRUE (panel.loudnessText().startsWith (juce::String (*loudness, 1) + " dB tagged")) << panel.loudnessText();

        // The badge's room in the header, from the device selector to the power switch.
        const auto selector = panel.deviceSelectorView().getBounds();
        const juce::Rectangle<int> badge (selector.getRight(), 0, panel.getWidth() - 42 - selector.getRight(), panel.barHeight);
        const auto area = editor.getLocalArea (&panel, badge);
        EXPECT_TRUE (kestrune::testing::runMessagesUntil (
            [&] {
                return kestrune::testing::differingPixels (screen.grab (editor.localAreaToGlobal (area)),
                                                           editor.createComponentSnapshot (area), 24)
                       == 0;
            },
            3000))
            << "the screen shows another badge than the block paints";
    }
    editor.removeFromDesktop();
}
