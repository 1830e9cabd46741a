#include "WebFaceplate.h"

#include "AmpEditor.h"

namespace kestruneamp
{
namespace
{
// The web faceplate tools' export and live shot; nothing until they exist.
void runWebFaceplateTools (AmpEditor&, const WebFaceplate::Request&) {}

WebFaceplate::Runner& runner()
{
    static WebFaceplate::Runner current;
    return current;
}
} // namespace

void WebFaceplate::exportAfterOpening (AmpEditor& editor, const juce::String& folder)
{
    schedule (editor, { false, folder, {} });
}

void WebFaceplate::liveShotAfterOpening (AmpEditor& editor, const juce::String& folder, const juce::String& riff)
{
    schedule (editor, { true, folder, riff });
}

void WebFaceplate::replaceRunner (Runner replacement) { runner() = std::move (replacement); }

void WebFaceplate::schedule (AmpEditor& editor, Request request)
{
    juce::Timer::callAfterDelay (delayMs, [weak = juce::Component::SafePointer<AmpEditor> (&editor), request] {
        if (weak == nullptr)
            return;
        if (const auto& replaced = runner())
            replaced (*weak, request);
        else
            runWebFaceplateTools (*weak, request);
    });
}
} // namespace kestruneamp
