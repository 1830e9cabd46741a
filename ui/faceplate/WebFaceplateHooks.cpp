#include "WebFaceplateHooks.h"

#include "AmpEditor.h"

namespace kestruneamp
{
namespace
{
WebFaceplateHooks::Runner& runner()
{
    static WebFaceplateHooks::Runner current;
    return current;
}

WebFaceplateHooks::Delay& delay()
{
    static WebFaceplateHooks::Delay current;
    return current;
}
} // namespace

void WebFaceplateHooks::exportAfterOpening (AmpEditor& editor, const juce::String& folder)
{
    schedule (editor, { false, folder, {} });
}

void WebFaceplateHooks::liveShotAfterOpening (AmpEditor& editor, const juce::String& folder, const juce::String& riff)
{
    schedule (editor, { true, folder, riff });
}

void WebFaceplateHooks::replaceRunner (Runner replacement) { runner() = std::move (replacement); }

const WebFaceplateHooks::Runner& WebFaceplateHooks::currentRunner() { return runner(); }

void WebFaceplateHooks::replaceDelay (Delay replacement) { delay() = std::move (replacement); }

void WebFaceplateHooks::after (int milliseconds, std::function<void()> call)
{
    if (delay())
        delay() (milliseconds, std::move (call));
    else
        juce::Timer::callAfterDelay (milliseconds, std::move (call));
}

void WebFaceplateHooks::schedule (AmpEditor& editor, Request request)
{
    after (delayMs, [weak = juce::Component::SafePointer<AmpEditor> (&editor), request] {
        if (weak == nullptr)
            return;
        // A copy: a runner may replace itself while it runs.
        if (const auto current = runner())
            current (*weak, request);
    });
}
} // namespace kestruneamp
