#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

namespace kestruneamp
{
// Tells an LV2 host every parameter value the processor holds. The framework's LV2 wrapper hears
// of a value only when a parameter announces a change to the processor's listeners, and sends
// the host what it heard with the next audio block; a host that never heard a value shows its
// own guess (Ardour shows 0) and jumps the parameter when the user touches it. So after the
// preparation (the plug-in's instantiation) and after every replacement of the live state (a
// restore, a preset, a slot change, an undo) every parameter announces its value once, on the
// message thread. The wrapper reads the values when it sends them, so one burst per event is
// enough and nothing is sent while the values rest. Other wrappers keep the framework's own
// reports: a VST3 host would take an announcement of every value as the user's edit.
//
// The wrapper's listener goes before the processor when the host takes an instance down, on a
// thread of the host's: before that, hold stops the reports and waits for one that runs, so no
// report ever calls a listener that is going. Owned by the processor.
class ParameterReports : private juce::AsyncUpdater
{
public:
    // Reports only when the processor runs inside the framework's LV2 wrapper.
    explicit ParameterReports (juce::AudioProcessor& owner);
    ~ParameterReports() override;

    // Every parameter announces its value on the message thread soon; requests before it ran
    // join into one report. Any thread; nothing when reports are off.
    void reportAll();

    // The report asked for runs now, when one waits and reports are not held. Message thread.
    void flush() { handleUpdateNowIfNeeded(); }

    // No report starts from now on, and one running on the message thread has ended when this
    // returns; a report asked for meanwhile waits for resume. Any thread.
    void hold();
    // Reports run again, the one that waited first. Any thread.
    void resume();

private:
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    const bool on;
    std::mutex running;                 // held by a report while it runs (message thread)
    std::atomic<bool> held { false };   // any thread (atomic)
    std::atomic<bool> wanted { false }; // any thread (atomic): a report was asked for and has not run
};
} // namespace kestruneamp
