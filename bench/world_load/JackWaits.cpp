// Says how long the audio's threads waited for a core while an editor was open beside a JACK
// server, and behind whom: reads a scheduler trace of the whole machine (`perf sched timehist`'s
// text) on standard input. The audio's threads are, in the server and in the host, the thread that
// ran most often of those carrying the process's own name (the threads a driver or an editor starts
// name themselves, and the audio's runs once a period, far more often than the process's others).
// A run of theirs that waited longer than a millisecond from its wake to its core is blamed on
// whatever ran on that core meanwhile. Run by hand (measure.sh runs it for each editor with
// TRACE=1).
//
//     perf sched timehist -i <trace> | bench_jack_waits <host pid> <server pid> [busy loop pid...]
//
// Prints one line: "waits=<runs that waited over 1 ms> over4ms=<over 4 ms> longest=<ms> behind:
// busy=<%> host=<%> server=<%> rest=<%>", the shares of the time those runs waited, by who held the
// core: the busy loops, the host's other threads (the editor's among them), the server's other
// threads, and the rest (the kernel's threads, the X server, anything else); then, on the same line,
// the host's threads that held it longest, by name (" host's: <name> <% of the wait>..."). Exits 1
// when the trace has no run of either audio thread.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One run of a thread on a core, as the trace gives it: when it ended, for how long it ran, and
// how long it waited from its wake to its core, in seconds.
struct Run
{
    double end = 0.0, ran = 0.0, waited = 0.0;
    int core = 0;
    long thread = 0, process = 0;
    std::string name;
};

// A line of `perf sched timehist`: "<time> [<core>] <name>[<thread>/<process>] <wait> <delay> <run>"
// (milliseconds; "[<thread>]" alone for a process's first thread, a name may hold spaces).
bool parse (const std::string& line, Run& run)
{
    std::istringstream words (line);
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back (word);
    if (parts.size() < 6 || parts[1].size() < 3 || parts[1].front() != '[')
        return false;
    const auto n = parts.size();
    char* end = nullptr;
    run.end = std::strtod (parts[0].c_str(), &end);
    if (*end != '\0')
        return false;
    run.core = std::atoi (parts[1].c_str() + 1);
    std::string named = parts[2];
    for (size_t i = 3; i + 3 < n; ++i)
        named += " " + parts[i];
    const auto open = named.rfind ('['), close = named.rfind (']');
    if (open == std::string::npos || close != named.size() - 1)
        return false;
    run.name = named.substr (0, open);
    const std::string ids = named.substr (open + 1, close - open - 1);
    run.thread = std::atol (ids.c_str());
    const auto slash = ids.find ('/');
    run.process = slash == std::string::npos ? run.thread : std::atol (ids.c_str() + slash + 1);
    run.waited = std::atof (parts[n - 2].c_str()) / 1000.0;
    run.ran = std::atof (parts[n - 1].c_str()) / 1000.0;
    return run.thread > 0;
}

// The thread of a process that ran most often of those named as its first thread (as the name most
// of its runs carry, where the first thread did not run), leaving that out.
long busiestThreadOf (const std::vector<Run>& runs, long process)
{
    std::string name;
    std::map<std::string, int> names;
    for (const auto& r : runs)
        if (r.process == process)
            ++names[r.name];
    for (const auto& [named, count] : names)
        if (name.empty() || count > names[name])
            name = named;
    for (const auto& r : runs)
        if (r.thread == process)
            name = r.name;
    std::map<long, int> counts;
    for (const auto& r : runs)
        if (r.process == process && r.thread != process && r.name == name)
            ++counts[r.thread];
    long busiest = 0;
    int most = 0;
    for (const auto& [thread, count] : counts)
        if (count > most)
            busiest = thread, most = count;
    return busiest;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: bench_jack_waits <host pid> <server pid> [busy loop pid...] < timehist\n");
        return 2;
    }
    const long host = std::atol (argv[1]), server = std::atol (argv[2]);
    std::set<long> loops;
    for (int i = 3; i < argc; ++i)
        loops.insert (std::atol (argv[i]));

    std::vector<Run> runs;
    for (std::string line; std::getline (std::cin, line);)
        if (Run r; parse (line, r))
            runs.push_back (r);
    const std::set<long> audio { busiestThreadOf (runs, host), busiestThreadOf (runs, server) };
    if (audio.count (0) > 0)
    {
        std::fprintf (stderr, "the trace has no run of the host's or the server's audio thread\n");
        return 1;
    }

    std::map<int, std::vector<const Run*>> byCore;
    for (const auto& r : runs)
        byCore[r.core].push_back (&r);
    int waits = 0, longWaits = 0;
    double longest = 0.0, busy = 0.0, hostOthers = 0.0, serverOthers = 0.0, rest = 0.0;
    std::map<std::string, double> byHostThread;
    for (const auto& r : runs)
    {
        if (audio.count (r.thread) == 0 || r.waited <= 0.001)
            continue;
        ++waits;
        longWaits += r.waited > 0.004 ? 1 : 0;
        longest = std::max (longest, r.waited);
        // The time from its wake to its core, shared out among the runs on that core meanwhile.
        const double began = r.end - r.ran, woke = began - r.waited;
        for (const Run* other : byCore[r.core])
        {
            const double overlap = std::min (other->end, began) - std::max (other->end - other->ran, woke);
            if (overlap <= 0.0 || other == &r)
                continue;
            auto& share = loops.count (other->process) > 0 ? busy
                          : other->process == host         ? hostOthers
                          : other->process == server       ? serverOthers
                                                           : rest;
            share += overlap;
            if (&share == &hostOthers)
                byHostThread[other->name] += overlap;
        }
    }
    const double total = std::max (busy + hostOthers + serverOthers + rest, 1e-12);
    std::printf ("waits=%d over4ms=%d longest=%.1fms behind: busy=%.1f%% host=%.1f%% server=%.1f%% rest=%.1f%%", waits, longWaits,
                 longest * 1000.0, 100.0 * busy / total, 100.0 * hostOthers / total, 100.0 * serverOthers / total, 100.0 * rest / total);
    std::vector<std::pair<double, std::string>> held;
    for (const auto& [name, time] : byHostThread)
        held.emplace_back (time, name);
    std::sort (held.rbegin(), held.rend());
    if (! held.empty())
        std::printf (" host's:");
    for (size_t i = 0; i < std::min<size_t> (held.size(), 4); ++i)
        std::printf (" %s %.1f%%", held[i].second.c_str(), 100.0 * held[i].first / total);
    std::printf ("\n");
    return 0;
}
