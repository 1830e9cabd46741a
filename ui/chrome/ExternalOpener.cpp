#include "ExternalOpener.h"

#include "platform/Launcher.h"

namespace kestruneamp
{
namespace
{
// The platform's launcher: the desktop's opener with an argument vector, never a shell line.
bool platformOpen (const juce::String& url)
{
    return wendmark::platform::openExternal (url.toStdString());
}

ExternalOpener& current()
{
    static ExternalOpener opener = platformOpen;
    return opener;
}
} // namespace

bool openExternalUrl (const juce::String& url)
{
    return current() (url);
}

ExternalOpener setExternalOpener (ExternalOpener opener)
{
    auto previous = std::move (current());
    current() = opener ? std::move (opener) : ExternalOpener (platformOpen);
    return previous;
}
} // namespace kestruneamp
