#pragma once

#include "editions/d/CindralEditor.h"
#include "kit/WebpWriters.h"

#include "EngineFixture.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"

#include <functional>
#include <utility>
#include <vector>

// Edition D's editor over the generated art for its web export: the poster hooks it installs are
// wrapped to record each frame request (pose and the windscreen's gear at the time) and each frame
// delivered, and to call the test after the first pose.
namespace kestrune::testing::cindralweb
{
class RecordingEditor : public kestruneamp::cindral::CindralEditor
{
public:
    using CindralEditor::CindralEditor;

    void webExtras (const juce::File& folder, juce::DynamicObject& document, juce::DynamicObject& world) override
    {
        CindralEditor::webExtras (folder, document, world);
        posePoster = [this, pose = posePoster] (int i) {
            const bool first = poses++ == 0;
            if (first && beforeFirstPose)
                beforeFirstPose();
            pose (i);
            if (first && afterFirstPose)
                afterFirstPose();
        };
        frameFor = [this, frame = frameFor] (int i, std::function<void (const juce::Image&)> done) {
            requests.emplace_back (i, windscreen->gear.load());
            frame (i, [this, done] (const juce::Image& image) {
                frames.push_back (image);
                done (image);
            });
        };
    }

    int poses = 0;
    std::function<void()> beforeFirstPose, afterFirstPose;
    std::vector<std::pair<int, int>> requests; // pose, gear
    std::vector<juce::Image> frames;
};

struct WebRig
{
    explicit WebRig (std::vector<TestDevice> devices = channels::devicesFor (kestruneamp::cindral::lineup()))
        : processor (cindralProduct(), devices)
    {
        editor = std::make_unique<RecordingEditor> (*processor);
    }

    // Runs the export until "done.txt" appears; false when it does not within the time.
    bool run (int timeoutMs)
    {
        editor->exportForWeb (folder.getFile());
        return runMessagesUntil ([this] { return folder.getFile().getChildFile ("done.txt").existsAsFile(); }, timeoutMs);
    }

    // Every still at libwebp's quickest method: what the cases check does not depend on it.
    kestruneamp::face::ScopedWebpMethod quickEncoder { 0 };
    ScopedVariable art { "CINDRAL_ART_DIR",
                         juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass").getFullPathName().toStdString() };
    juce::TemporaryFile folder;
    ConsoleProcessor processor;
    std::unique_ptr<RecordingEditor> editor;
};

inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add (property.name.toString());
    return keys;
}
} // namespace kestrune::testing::cindralweb
