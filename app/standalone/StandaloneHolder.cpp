#include "StandaloneHolder.h"

namespace kestruneamp::standalone
{
namespace
{
Holder* currentHolder = nullptr; // message thread
} // namespace

Holder::Holder() noexcept
{
    currentHolder = this;
}

Holder::~Holder()
{
    if (currentHolder == this)
        currentHolder = nullptr;
}

Holder* Holder::current() noexcept
{
    return currentHolder;
}

void storeWindowPosition (int x, int y)
{
    auto* holder = Holder::current();
    auto* settings = holder != nullptr ? holder->settings() : nullptr;
    if (settings == nullptr)
        return;
    settings->setValue ("windowX", x);
    settings->setValue ("windowY", y);
}

void runFirstRunStereoStep()
{
    auto* holder = Holder::current();
    auto* settings = holder != nullptr ? holder->settings() : nullptr;
    if (settings == nullptr)
        return;

    {
        const juce::ScopedLock lock (settings->getLock());
        if (settings->containsKey ("stereoSpaceSet"))
            return;
    }
    settings->setValue ("stereoSpaceSet", true);

    auto* processor = holder->processor();
    if (processor == nullptr)
        return;
    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && ranged->getParameterID() == "stereo_mode")
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (2.0f)); // "Stereo Space"
            return;
        }
    }
}
} // namespace kestruneamp::standalone
