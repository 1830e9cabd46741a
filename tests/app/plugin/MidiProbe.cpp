// Linked into a test copy of a plug-in: the shipped plug-in's own objects, with the framework's call
// of the plug-in factory routed through here (the linker's --wrap), so that the hosting test can
// read the MIDI record of the processor the plug-in made last, and its parameters. The shipped plug-ins export only
// their format's entry points and carry none of this.
#include "processor/AmpProcessor.h"

#include <mutex>

extern "C"
{
    juce::AudioProcessor* __real__Z18createPluginFilterv();
    juce::AudioProcessor* __wrap__Z18createPluginFilterv();
    int kestruneMidiProbeProgram();
    int kestruneMidiProbeController (int number);
    float kestruneMidiProbeParameter (const char* id);
}

namespace
{
// The processor made last, or null. A host makes a processor on the thread that creates the
// instance and destroys it when that instance goes, so a test reads it only while it holds the
// instance it made last. Any thread, under the lock.
std::mutex latestLock;
kestruneamp::AmpProcessor* latest = nullptr;

template <typename Read>
auto readLatest (Read&& read) -> decltype (read (*latest))
{
    const std::scoped_lock lock (latestLock);
    return latest != nullptr ? read (*latest) : -2;
}
} // namespace

juce::AudioProcessor* __wrap__Z18createPluginFilterv()
{
    auto* processor = __real__Z18createPluginFilterv();
    const std::scoped_lock lock (latestLock);
    latest = static_cast<kestruneamp::AmpProcessor*> (processor);
    return processor;
}

// The latest processor's program record (-1: nothing arrived; -2: no processor yet), left in place.
int kestruneMidiProbeProgram()
{
    return readLatest ([] (const kestruneamp::AmpProcessor& p) { return p.midiProgram(); });
}

// The latest processor's record of one controller, as above.
int kestruneMidiProbeController (int number)
{
    return readLatest ([number] (const kestruneamp::AmpProcessor& p) { return p.midiController (number); });
}

// The latest processor's normalised value of a parameter (-2: no processor yet; -3: no such
// parameter). Parameter values are atomic: any thread.
float kestruneMidiProbeParameter (const char* id)
{
    return readLatest ([id] (const kestruneamp::AmpProcessor& p) {
        const auto* parameter = p.parameter (id);
        return parameter != nullptr ? parameter->getValue() : -3.0f;
    });
}
