// The framework's plug-in entry for one edition: the plug-in's code (thisPluginsCode) is the
// edition's AudioUnit subtype, chosen through the same edition table the AudioUnit factory uses.
// Every instance also keeps the framework's message thread of the plug-in asleep while it has
// nothing to do.
#include "PluginEntry.h"

#include "QuietMessageThread.h"
#include "editions/ProcessorFactory.h"
#include "processor/AmpProcessor.h"

#include <utility>

namespace
{
thread_local kestruneamp::AmpProcessor* createdOnThisThread = nullptr;
} // namespace

kestruneamp::AmpProcessor* kestruneamp::takeProcessorCreatedOnThisThread() noexcept
{
    return std::exchange (createdOnThisThread, nullptr);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    kestruneamp::quietenPluginMessageThread();
    try
    {
        createdOnThisThread = kestruneamp::createPluginProcessor (static_cast<kestruneamp::au::FourCharCode> (kestruneamp::thisPluginsCode)).release();
        return createdOnThisThread;
    }
    catch (const ausdk::AUException&)
    {
        return nullptr; // a code outside the edition table: the framework's wrapper reports it
    }
}
