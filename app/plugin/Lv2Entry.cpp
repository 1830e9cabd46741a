// The LV2 entry: the framework's descriptor, with the processor's own steps around the host's
// instantiation, activation, deactivation and clean-up. The framework's LV2 wrapper builds and
// takes down an instance on the host's thread while the plug-in's message thread may be running
// timers and the processor's work: the parameter tree's timer starts before the tree is complete,
// and the wrapper's listeners on the processor go first when it is destroyed. So the wrapper is
// built with the message manager locked, and the clean-up holds the processor's notifications and
// then lets the wrapper go with the message manager locked: nothing runs on the message thread
// while any part of the instance is built or destroyed.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "PluginEntry.h"
#include "processor/AmpProcessor.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/core/lv2.h>

#include <map>
#include <mutex>

// The framework's own entry, renamed when its wrapper is compiled.
extern "C" const LV2_Descriptor* kestrune_framework_lv2_descriptor (uint32_t index);

namespace
{
using kestruneamp::AmpProcessor;

const LV2_Descriptor& framework()
{
    return *kestrune_framework_lv2_descriptor (0);
}

// The processor each live instance holds, by the instance's handle.
class Instances
{
public:
    void add (LV2_Handle handle, AmpProcessor* processor)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        processors[handle] = processor;
    }

    AmpProcessor* find (LV2_Handle handle)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = processors.find (handle);
        return found != processors.end() ? found->second : nullptr;
    }

    AmpProcessor* take (LV2_Handle handle)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = processors.find (handle);
        if (found == processors.end())
            return nullptr;
        auto* processor = found->second;
        processors.erase (found);
        return processor;
    }

private:
    std::mutex mutex;
    std::map<LV2_Handle, AmpProcessor*> processors;
};

Instances& instances()
{
    static Instances live;
    return live;
}

// The framework and its plug-in message thread kept, and the message manager locked. The framework
// and its thread outlive the lock, so that the last instance's shutdown of both comes after it, in
// the order the wrapper's own would.
struct MessageThreadHeld
{
    const juce::ScopedJuceInitialiser_GUI keepFramework;
    const juce::SharedResourcePointer<juce::MessageThread> keepMessageThread;
    const juce::MessageManagerLock lock;
};

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
{
    kestruneamp::takeProcessorCreatedOnThisThread(); // none left over from another entry
    LV2_Handle handle = nullptr;
    {
        const MessageThreadHeld held;
        handle = framework().instantiate (descriptor, rate, bundle, features);
    }
    auto* processor = kestruneamp::takeProcessorCreatedOnThisThread();
    if (handle != nullptr && processor != nullptr)
        instances().add (handle, processor);
    return handle;
}

void activate (LV2_Handle handle)
{
    framework().activate (handle);
    if (auto* processor = instances().find (handle))
        processor->resumeHostNotifications();
}

void deactivate (LV2_Handle handle)
{
    if (auto* processor = instances().find (handle))
        processor->releaseResources();
    framework().deactivate (handle);
}

void cleanup (LV2_Handle handle)
{
    if (auto* processor = instances().take (handle))
        processor->holdHostNotifications();

    const MessageThreadHeld held;
    framework().cleanup (handle);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || kestrune_framework_lv2_descriptor (index) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor = [] {
        auto ours = framework();
        ours.instantiate = instantiate;
        ours.activate = activate;
        ours.deactivate = deactivate;
        ours.cleanup = cleanup;
        return ours;
    }();
    return &descriptor;
}
