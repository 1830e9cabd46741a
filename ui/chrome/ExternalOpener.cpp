#include "ExternalOpener.h"

namespace kestruneamp
{
namespace
{
// The platform's launcher is not part of this build yet: until it is, nothing is opened (never
// through a shell command line).
bool platformOpen (const juce::String&)
{
    return false;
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
