#include "DemoLoops.h"

#include "AmpProcessor.h"
#include "platform/Folders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace kestruneamp
{
const DemoLoopTable& demoLoops (bool bassChain)
{
    static const DemoLoopTable bass {
        { "Eleven Light Years 1", "Eleven Light Years 2", "Quiet Harbour", "Deep Space is My Home", "Glass Steps" },
        { "eleven-light-years-1.wav", "eleven-light-years-2.wav", "quiet-harbour.wav", "deep-space-is-my-home.wav", "glass-steps.wav" },
        "IdeaProjects/kestrune-amp/.private/loops/bass-clean",
    };
    static const DemoLoopTable other {
        { "Eleven Light Years 1", "Eleven Light Years 2", "Eleven Light Years 3", "Eleven Light Years 4",
          "Deep Space Is My Home 1", "Deep Space Is My Home 2", "Tin Lantern", "Glass Steps", "Quiet Harbour" },
        { "eleven-light-years-1.wav", "eleven-light-years-2.wav", "eleven-light-years-3.wav", "eleven-light-years-4.wav",
          "deep-space-is-my-home-1.wav", "deep-space-is-my-home-2.wav", "tin-lantern.wav", "glass-steps.wav", "quiet-harbour.wav" },
        "IdeaProjects/kestrune-amp/.private/loops",
    };
    return bassChain ? bass : other;
}

void AmpProcessor::loadDemoLoop (std::int32_t index)
{
    const auto& table = demoLoops (product->chainKind == 1);
    demoLoopIndex = juce::jlimit (0, table.files.size() - 1, index);

    const auto home = juce::File (juce::String::fromUTF8 (wendmark::platform::home().string().c_str()));
    const auto file = home.getChildFile (table.folder).getChildFile (table.files[demoLoopIndex]);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return;

    juce::AudioBuffer<float> loop (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&loop, 0, loop.getNumSamples(), 0, true, true);

    {
        const juce::SpinLock::ScopedLockType guard (demoRiffLock);
        std::swap (demoRiff, loop);
        demoRiffRate = reader->sampleRate > 0.0 ? reader->sampleRate : getSampleRate();
        demoRiffPosition = 0.0;
    }
    // The old loop's memory is freed here, after the lock is released.
}

juce::String AmpProcessor::hostDescription() const
{
    auto text = juce::String::fromUTF8 (product->name) + "  " + getWrapperTypeDescription (wrapperType);

    if (wrapperType == wrapperType_Standalone)
        return text;

    const juce::PluginHostType host;
    if (host.type != juce::PluginHostType::UnknownHost)
        return text + " in " + host.getHostDescription();

    const auto hostName = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
    return hostName.isNotEmpty() ? text + " in " + hostName : text;
}
} // namespace kestruneamp
