// What stays in a host's memory once console editors close: the LV2 plug-ins of editions B, C and D
// (or the editions named) in one lilv host process, as Ardour holds them, their blocks run at
// real-time pace on the host's audio thread while the host's main thread opens all their editors
// together, keeps them running with its idle calls, closes them and waits, cycle after cycle. Each
// edition brings its own copy of the framework, its own display connection and so its own software
// GL screen, which is what one edition alone does not show.
//
// After each cycle, with the editors closed: the resident set; the heap in use (what allocations
// still hold, small blocks and mapped large ones); the resident set once malloc_trim (0) has given
// back the free pages malloc can; malloc's arenas and the threads. A heap in use that grows from
// cycle to cycle is a leak. A resident set after the trim that grows while the heap in use stays is
// free memory malloc keeps in its per-thread arenas: the trim gives back the whole free pages inside
// each arena but shrinks only the main one, and once a freed block of megabytes (the software GL's
// window buffers, a decoded picture) has raised malloc's threshold for mapping large blocks on their
// own, blocks up to that size come from the arenas too. MALLOC_ARENA_MAX=1 in the environment shows
// the same cycles with the main arena alone.
//
// Needs a display: run it under scripts/with-xvfb.sh. The console editions read their art from the
// build's factory folder, which comes first in XDG_DATA_DIRS.
//
//   bench_editor_memory [--cycles N] [--open SECONDS] [--settle SECONDS] [--plugins DIR] [EDITION...]
#include "BenchHome.h"
#include "Lv2Instance.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
constexpr int block = 256;

struct Settings
{
    int cycles = 13;
    double open = 10.0;  // seconds the editors stay open: the worlds are built and drawn
    double settle = 3.0; // seconds after they closed, before the figures
    std::string plugins = KESTRUNE_PLUGIN_DIR;
    std::vector<std::string> editions;
};

// A field of /proc/self/status ("VmRSS:", "Threads:").
long statusField (const std::string& name)
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
    {
        if (key == name)
        {
            status >> value;
            return value;
        }
        status.ignore (4096, '\n');
    }
    return 0;
}

double residentMb()
{
    return static_cast<double> (statusField ("VmRSS:")) / 1024.0;
}

double heapInUseMb()
{
    const auto info = ::mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The arenas malloc_info lists, the main one among them.
int arenas()
{
    char* text = nullptr;
    std::size_t length = 0;
    FILE* stream = ::open_memstream (&text, &length);
    if (stream == nullptr)
        return 0;
    ::malloc_info (0, stream);
    std::fclose (stream);
    const std::string info (text, length);
    std::free (text);
    int count = 0;
    for (auto at = info.find ("<heap nr="); at != std::string::npos; at = info.find ("<heap nr=", at + 1))
        ++count;
    return count;
}

// The editors' host thread for a while: their idle calls 30 times a second, as Ardour's.
void idleFor (std::vector<std::unique_ptr<kestrune::testing::Lv2Instance>>& instances, double seconds, bool editorsOpen)
{
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    for (auto next = Clock::now(); next < until; next += std::chrono::milliseconds (33))
    {
        if (editorsOpen)
            for (auto& instance : instances)
                instance->idle();
        std::this_thread::sleep_until (next);
    }
}
} // namespace

int main (int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--cycles" && hasValue)
            settings.cycles = std::atoi (argv[++i]);
        else if (option == "--open" && hasValue)
            settings.open = std::atof (argv[++i]);
        else if (option == "--settle" && hasValue)
            settings.settle = std::atof (argv[++i]);
        else if (option == "--plugins" && hasValue)
            settings.plugins = argv[++i];
        else
            settings.editions.push_back (option);
    }
    if (settings.editions.empty())
        settings.editions = { "QuorvaleBass", "MarluneBass", "CindralBass" };
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "no display: run under scripts/with-xvfb.sh\n");
        return 2;
    }

    const kestrune::bench::BenchHome home ("editor-memory");
    const auto* dataDirs = std::getenv ("XDG_DATA_DIRS");
    const std::string factoryFirst = std::string (KESTRUNE_FACTORY_SHARE) + ":" + (dataDirs != nullptr ? dataDirs : "/usr/local/share:/usr/share");
    ::setenv ("XDG_DATA_DIRS", factoryFirst.c_str(), 1);

    std::vector<std::string> bundles;
    for (const auto& edition : settings.editions)
        bundles.push_back (kestrune::testing::lv2Bundle (settings.plugins, edition));
    const kestrune::testing::Lv2World world (bundles);
    kestrune::testing::UridMap urids;
    std::vector<std::unique_ptr<kestrune::testing::Lv2Instance>> instances;
    for (const auto& edition : settings.editions)
    {
        instances.push_back (std::make_unique<kestrune::testing::Lv2Instance> (world.plugin (kestrune::testing::lv2Uri (edition)), urids, rate, block));
        if (! instances.back()->isValid())
        {
            std::fprintf (stderr, "the LV2 plug-in %s did not load from %s\n", edition.c_str(), settings.plugins.c_str());
            return 2;
        }
    }

    std::atomic<bool> playing { true };
    std::thread audio ([&] {
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (block / rate));
        for (auto next = Clock::now(); playing.load(); next += period)
        {
            for (auto& instance : instances)
                instance->run();
            std::this_thread::sleep_until (next);
        }
    });

    idleFor (instances, settings.settle, false);
    std::printf ("%zu editors open together for %.1f s, then closed for %.1f s; before the first: %.0f MB resident, %.0f MB heap in use\n",
                 instances.size(), settings.open, settings.settle, residentMb(), heapInUseMb());
    std::printf ("%5s %10s %10s %10s %12s %7s %8s\n", "cycle", "open MB", "closed MB", "heap MB", "trimmed MB", "arenas", "threads");
    int status = 0;
    for (int cycle = 1; cycle <= settings.cycles; ++cycle)
    {
        for (auto& instance : instances)
            if (! instance->openEditor())
                status = 1;
        idleFor (instances, settings.open, true);
        const auto open = residentMb();
        for (auto& instance : instances)
            instance->closeEditor();
        idleFor (instances, settings.settle, false);
        const auto closed = residentMb();
        const auto heap = heapInUseMb();
        ::malloc_trim (0);
        std::printf ("%5d %10.0f %10.0f %10.1f %12.0f %7d %8ld\n", cycle, open, closed, heap, residentMb(), arenas(), statusField ("Threads:"));
        std::fflush (stdout);
    }
    if (status != 0)
        std::fprintf (stderr, "an editor did not open\n");

    playing = false;
    audio.join();
    return status;
}
