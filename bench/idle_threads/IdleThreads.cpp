// What an instance costs while nobody plays it: the CPU time of each of its threads over a stretch
// of real time, no input, its blocks run at real-time pace. Each case runs in a child process of
// its own, so no case's threads or framework state reach another's; the cases share one run, so
// the machine's load is the same for all of them:
//   - the processor alone, built in this program over the product's framework, as the standalone
//     applications run it (the reference),
//   - the built LV2 plug-in in a small lilv host, as jalv or Ardour run it,
// each at rest with the tuner off and on, and with its editor open (software renderer; needs a
// display: run under scripts/with-xvfb.sh, whose screen has the window-manager atoms the framework
// needs). The audio thread is reported apart from all the others.
//
//   bench_idle_threads [--seconds N] [--settle N] [--edition NAME] [--plugins DIR] [--case NAME]
#include "BenchHome.h"
#include "Lv2Instance.h"
#include "ThreadClock.h"
#include "editions/ProcessorFactory.h"
#include "processor/AmpProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace juce
{
// The framework's own step of its Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace kestrune::bench;
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
constexpr int block = 256;

struct Settings
{
    double seconds = 10.0;
    double settle = 5.0;
    std::string edition = "KestruneBass";
    std::string plugins = KESTRUNE_PLUGIN_DIR; // the folder holding LV2/ of a build
};

enum class Host
{
    processor,
    lv2
};

struct Case
{
    const char* name;
    Host host;
    bool tunerOn;
    bool editor;
};

constexpr Case cases[] {
    { "processor-rest", Host::processor, false, false },
    { "processor-tuner", Host::processor, true, false },
    { "processor-editor", Host::processor, false, true },
    { "lv2-rest", Host::lv2, false, false },
    { "lv2-tuner", Host::lv2, true, false },
    { "lv2-editor", Host::lv2, false, true },
};

const char* describe (const Case& c)
{
    switch (c.host)
    {
        case Host::processor:
            return c.editor ? "the processor alone, its editor open" : c.tunerOn ? "the processor alone, at rest, tuner on"
                                                                                 : "the processor alone, at rest";
        case Host::lv2:
            return c.editor ? "the LV2 plug-in, its editor open" : c.tunerOn ? "the LV2 plug-in, at rest, tuner on"
                                                                             : "the LV2 plug-in, at rest";
    }
    return "";
}

// Calls the block function at real-time pace on a thread of its own until destroyed.
class PacedAudio
{
public:
    explicit PacedAudio (std::function<void()> blockToRun) : runBlock (std::move (blockToRun))
    {
        worker = std::thread ([this] {
            tid = currentThreadId();
            const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (block / rate));
            auto next = Clock::now();
            while (! stop.load())
            {
                runBlock();
                next += period;
                std::this_thread::sleep_until (next);
            }
        });
        while (tid.load() == 0)
            std::this_thread::yield();
    }

    ~PacedAudio()
    {
        stop = true;
        worker.join();
    }

    pid_t threadId() const { return tid.load(); }

private:
    std::function<void()> runBlock;
    std::atomic<bool> stop { false };
    std::atomic<pid_t> tid { 0 };
    std::thread worker;
};

// The figures of one case: the audio thread and every other thread, in percent of one core.
void report (const Case& c, const ThreadTimes& used, pid_t audioThread, double seconds)
{
    const auto percent = [seconds] (std::int64_t ns) { return 100.0 * static_cast<double> (ns) / (seconds * 1e9); };
    std::int64_t audio = 0, others = 0;
    std::vector<std::pair<std::int64_t, std::string>> busiest;
    for (const auto& [tid, time] : used)
    {
        if (tid == audioThread)
            audio += time.cpuNanoseconds;
        else
        {
            others += time.cpuNanoseconds;
            busiest.emplace_back (time.cpuNanoseconds, time.name);
        }
    }
    std::sort (busiest.rbegin(), busiest.rend());

    std::string threads;
    for (std::size_t i = 0; i < busiest.size() && i < 4 && busiest[i].first > 0; ++i)
    {
        char entry[64];
        std::snprintf (entry, sizeof (entry), "%s%s %.2f", i > 0 ? ", " : "", busiest[i].second.c_str(), percent (busiest[i].first));
        threads += entry;
    }
    std::printf ("%-42s %7.2f %8.2f   %s\n", describe (c), percent (audio), percent (others), threads.c_str());
    std::fflush (stdout);
}

// Runs the main thread's part of a case for the settling time and then the measured time, and
// reports what every thread used during the latter.
void measure (const Case& c, const Settings& settings, pid_t audioThread, const std::function<void (Clock::time_point)>& mainThreadUntil)
{
    mainThreadUntil (Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (settings.settle)));
    const auto before = readThreadTimes();
    const auto start = Clock::now();
    mainThreadUntil (start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (settings.seconds)));
    const auto after = readThreadTimes();
    report (c, usedBetween (before, after), audioThread, std::chrono::duration<double> (Clock::now() - start).count());
}

const kestruneamp::Product* productNamed (const std::string& name)
{
    for (const auto& factory : kestruneamp::editionFactories)
        if (name == factory.product().name)
            return &factory.product();
    return nullptr;
}

// The processor in this program: the main thread runs the framework's message loop, which sleeps
// while nothing is posted, as a standalone application's does.
int runProcessor (const Case& c, const Settings& settings)
{
    const auto* product = productNamed (settings.edition);
    if (product == nullptr)
        return 2;

    const BenchHome home ("idle-threads");
    const juce::ScopedJuceInitialiser_GUI framework;
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (*product);
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);
    if (c.tunerOn)
        if (auto* tuner = processor->parameter ("tuner_on"))
            tuner->setValueNotifyingHost (1.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (c.editor)
    {
        if (std::getenv ("DISPLAY") == nullptr)
        {
            std::printf ("%-42s (no display: run under scripts/with-xvfb.sh)\n", describe (c));
            return 0;
        }
        editor.reset (processor->createEditorIfNeeded());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    PacedAudio audio ([&] {
        buffer.clear();
        processor->processBlock (buffer, midi);
    });

    measure (c, settings, audio.threadId(), [] (Clock::time_point until) {
        std::atomic<bool> due { false };
        juce::Timer::callAfterDelay (static_cast<int> (std::chrono::duration_cast<std::chrono::milliseconds> (until - Clock::now()).count()),
                                     [&due] { due = true; });
        while (! due.load())
            juce::dispatchNextMessageOnSystemQueue (false);
    });

    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor.reset();
    return 0;
}

// The built LV2 plug-in in a lilv host: the main thread is the host's, which sleeps, or with the
// editor open calls the editor's idle 30 times a second.
int runLv2 (const Case& c, const Settings& settings)
{
    const BenchHome home ("idle-threads");
    const auto bundle = kestrune::testing::lv2Bundle (settings.plugins, settings.edition);
    const kestrune::testing::Lv2World world ({ bundle });
    kestrune::testing::UridMap urids;
    kestrune::testing::Lv2Instance instance (world.plugin (kestrune::testing::lv2Uri (settings.edition)), urids, rate, block);
    if (! instance.isValid())
    {
        std::fprintf (stderr, "the LV2 plug-in %s did not load from %s\n", settings.edition.c_str(), bundle.c_str());
        return 2;
    }
    if (c.tunerOn)
        instance.set (instance.property ("tuner_on"), 1.0f);
    if (c.editor && ! instance.openEditor())
    {
        std::printf ("%-42s (no display or no editor: run under scripts/with-xvfb.sh)\n", describe (c));
        return 0;
    }

    PacedAudio audio ([&] { instance.run(); });
    measure (c, settings, audio.threadId(), [&] (Clock::time_point until) {
        if (! c.editor)
        {
            std::this_thread::sleep_until (until);
            return;
        }
        for (auto next = Clock::now(); next < until; next += std::chrono::milliseconds (33))
        {
            instance.idle();
            std::this_thread::sleep_until (next);
        }
    });
    return 0;
}

int runCase (const Case& c, const Settings& settings)
{
    return c.host == Host::processor ? runProcessor (c, settings) : runLv2 (c, settings);
}
} // namespace

int main (int argc, char** argv)
{
    Settings settings;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--seconds")
            settings.seconds = std::atof (argv[i + 1]);
        else if (option == "--settle")
            settings.settle = std::atof (argv[i + 1]);
        else if (option == "--edition")
            settings.edition = argv[i + 1];
        else if (option == "--plugins")
            settings.plugins = argv[i + 1];
        else if (option == "--case")
            only = argv[i + 1];
    }

    double load[1] {};
    ::getloadavg (load, 1);
    std::printf ("%s, %.0f Hz, blocks of %d, %.1f s per case after %.1f s settling; load average %.1f on %u cores\n",
                 settings.edition.c_str(), rate, block, settings.seconds, settings.settle, load[0], std::thread::hardware_concurrency());
    std::printf ("%-42s %7s %8s   %s\n", "CPU time, % of one core", "audio", "others", "busiest other threads");

    int status = 0;
    for (const auto& c : cases)
    {
        if (! only.empty() && only != c.name)
            continue;
        // A fresh process per case: this one holds no thread and no framework state to fork.
        std::fflush (stdout);
        const pid_t child = ::fork();
        if (child == 0)
            std::_Exit (runCase (c, settings));
        int childStatus = 0;
        ::waitpid (child, &childStatus, 0);
        if (! WIFEXITED (childStatus) || WEXITSTATUS (childStatus) != 0)
        {
            std::printf ("%-42s failed\n", describe (c));
            status = 1;
        }
    }
    return status;
}
