// What each instance of the built plug-in adds to its host's memory, as LV2 and as VST3: both are
// loaded by the framework's own hosting classes, the same number of instances in one process, each
// prepared and run for a few blocks, the message loop run in between as a host's would. Each format
// runs in a child process of its own, so neither inherits the other's framework state or heap.
// The figures are the resident set: after the format's first instance (which also brings the
// plug-in's binary and its process-wide tables) and after the last; the cost of one more instance
// is the difference divided by the instances added, as resident set and as heap in use. Beside them
// the parameters the host sees on an instance: the VST3 wrapper's MIDI controller parameters, its
// only way to take controllers from a VST3 host, are what an instance costs more as VST3.
// --block is the longest block the host announces, for which both formats' instances are
// prepared: Ardour announces 8192 samples to an LV2 plug-in whatever its period, and its period to
// a VST3 one.
//
//   bench_plugin_memory [--instances N] [--settle SECONDS] [--edition NAME] [--plugins DIR] [--block SAMPLES]
#include "BenchHome.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Settings
{
    int block = 256;
    int instances = 16;
    double settle = 2.0;
    std::string edition = "KestruneBass";
    std::string plugins = KESTRUNE_PLUGIN_DIR; // the folder holding LV2/ and VST3/ of a build
};

// The process's resident set now, in kB.
long residentKb()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            status >> value;
            return value;
        }
        status.ignore (4096, '\n');
    }
    return 0;
}

// The bytes the process's heap holds in use now (small blocks and mapped large ones), in kB.
long heapInUseKb()
{
    const auto info = ::mallinfo2();
    return static_cast<long> ((info.uordblks + info.hblkhd) / 1024);
}

std::unique_ptr<juce::AudioPluginFormat> formatNamed (const std::string& name, const Settings& settings, juce::String& identifier)
{
    const juce::File folder (settings.plugins);
    if (name == "LV2")
    {
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        lv2->searchPathsForPlugins (juce::FileSearchPath (folder.getChildFile ("LV2").getFullPathName()), true, false);
        identifier = "https://vashtrel.com/plugins/" + juce::String (settings.edition);
        return lv2;
    }
    identifier = folder.getChildFile ("VST3").getChildFile (juce::String (settings.edition) + ".vst3").getFullPathName();
    return std::make_unique<juce::VST3PluginFormat>();
}

// One format's figures, printed as a line of the table.
int runFormat (const std::string& name, const Settings& settings)
{
    const kestrune::bench::BenchHome home ("plugin-memory");
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::String identifier;
    auto format = formatNamed (name, settings, identifier);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, identifier);
    if (types.size() != 1)
    {
        std::fprintf (stderr, "the %s plug-in %s was not found in %s\n", name.c_str(), settings.edition.c_str(), settings.plugins.c_str());
        return 2;
    }

    const auto settleMs = static_cast<int> (settings.settle * 1000.0);
    const int block = settings.block;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    const auto addInstance = [&] {
        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], rate, block, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "the %s plug-in did not load: %s\n", name.c_str(), error.toRawUTF8());
            return false;
        }
        instance->setPlayConfigDetails (2, 2, rate, block);
        instance->prepareToPlay (rate, block);
        for (int i = 0; i < 8; ++i)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
        }
        instances.push_back (std::move (instance));
        kestrune::testing::pumpMessages (50);
        return true;
    };

    const auto before = residentKb();
    if (! addInstance())
        return 2;
    kestrune::testing::pumpMessages (settleMs);
    const auto first = residentKb();
    const auto firstHeap = heapInUseKb();
    while (static_cast<int> (instances.size()) < settings.instances)
        if (! addInstance())
            return 2;
    kestrune::testing::pumpMessages (settleMs);
    const auto all = residentKb();
    const auto allHeap = heapInUseKb();

    const auto more = static_cast<double> (std::max (1, settings.instances - 1)) * 1024.0;
    std::printf ("%-6s %8.1f %8.1f %8.1f %12.1f %12.1f %12d\n", name.c_str(), before / 1024.0, (first - before) / 1024.0, all / 1024.0,
                 static_cast<double> (all - first) / more, static_cast<double> (allHeap - firstHeap) / more,
                 instances.front()->getParameters().size());
    std::fflush (stdout);

    for (auto& instance : instances)
        instance->releaseResources();
    instances.clear();
    kestrune::testing::pumpMessages (100);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--instances")
            settings.instances = std::max (1, std::atoi (argv[i + 1]));
        else if (option == "--settle")
            settings.settle = std::atof (argv[i + 1]);
        else if (option == "--edition")
            settings.edition = argv[i + 1];
        else if (option == "--plugins")
            settings.plugins = argv[i + 1];
        else if (option == "--block")
            settings.block = std::max (1, std::atoi (argv[i + 1]));
    }

    std::printf ("%s, %d instances in one process, %.0f Hz, blocks of %d; memory in MB\n", settings.edition.c_str(),
                 settings.instances, rate, settings.block);
    std::printf ("%-6s %8s %8s %8s %12s %12s %12s\n", "format", "host", "first", "all", "per further", "heap further",
                 "host params");

    int status = 0;
    for (const std::string name : { "LV2", "VST3" })
    {
        std::fflush (stdout);
        const pid_t child = ::fork();
        if (child == 0)
            std::_Exit (runFormat (name, settings));
        int childStatus = 0;
        ::waitpid (child, &childStatus, 0);
        if (! WIFEXITED (childStatus) || WEXITSTATUS (childStatus) != 0)
        {
            std::printf ("%-6s failed\n", name.c_str());
            status = 1;
        }
    }
    return status;
}
