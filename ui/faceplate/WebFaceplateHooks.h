#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kestruneamp
{
class AmpEditor;

// The developer hooks edition A's editor schedules when it opens: the web export of the faceplate
// and the live shot. Each runs once, 3000 ms after the editor opened, through the framework's
// delayed call with a weak reference to the editor, and not at all when the editor is gone by
// then. The export and the shot live in ui/faceplate/webexport, above the editor library: the
// product that links them installs their runner (the editions' editor factory does), so the
// editor never depends on them; without a runner a hook does nothing. Message thread.
class WebFaceplateHooks
{
public:
    static constexpr int delayMs = 3000;

    // What a hook asks for: the export into a folder, or the live shot into a folder with a riff
    // file (an empty path: no riff).
    struct Request
    {
        bool liveShot = false;
        juce::String folder;
        juce::String riff;
    };
    using Runner = std::function<void (AmpEditor&, const Request&)>;

    static void exportAfterOpening (AmpEditor& editor, const juce::String& folder);
    static void liveShotAfterOpening (AmpEditor& editor, const juce::String& folder, const juce::String& riff);

    // What a hook runs when its delay has passed (null: nothing). The tools install theirs once;
    // tests put their own in and take it out again.
    static void replaceRunner (Runner runner);
    static const Runner& currentRunner();

    // Makes the call once the milliseconds have passed. The hooks, and the runs they start, wait
    // through the framework's delayed call, unless a test puts in its own delay (null puts the
    // framework's back), so that their schedule is tested without waiting.
    static void after (int milliseconds, std::function<void()> call);
    using Delay = std::function<void (int milliseconds, std::function<void()> call)>;
    static void replaceDelay (Delay delay);

private:
    static void schedule (AmpEditor& editor, Request request);
};
} // namespace kestruneamp
