// The framework's plug-in entry for one edition: the plug-in code this target was compiled with
// is the edition's AudioUnit subtype, chosen through the same edition table the AudioUnit factory
// uses.
#include "editions/ProcessorFactory.h"
#include "processor/AmpProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    try
    {
        return kestruneamp::createPluginProcessor (static_cast<kestruneamp::au::FourCharCode> (JucePlugin_PluginCode)).release();
    }
    catch (const ausdk::AUException&)
    {
        return nullptr; // a code outside the edition table: the framework's wrapper reports it
    }
}
