// What a console's glass costs while nobody touches it, against edition A's face at rest in the
// same run, and what edition A's face at rest costs against the console's still. Each case opens,
// in a child process of its own (no thread or framework state of one editor reaches the next),
// edition A's editor and then the console's, each in a window of its opening size on the screen at
// hand (Mesa's llvmpipe under a virtual screen), with no audio device, lets it settle, and
// measures the process's CPU time, all threads, over the same stretch of real time:
// - stillGlass/<edition>: the console with the "Still" landscape, beside A: both processes settle,
//   then measure the same stretch, so a change of the machine's load meets both. Counters: a_percent and
//   console_percent (of one core), ratio (console over A; the aim is at most 1.5), a_vs_console
//   (A over the still console; the aim is at most 1.5 too), A's share on its message thread
//   (a_message_percent) and its window's paints a second (a_paints_per_s), and the console's
//   share by thread: message_percent, gl_percent (the editor's context's render thread),
//   world_percent (the world's own thread), llvmpipe_percent (the software GL's drawing threads),
//   other_percent; host_fps (the editor's context's frames a second) and face_paints_per_s (those
//   that painted components).
// - liveGlass/<edition>/<fps>: the console with its world live at the chosen rate (60 or 30), the
//   same counters and world_fps, the windscreen's own once-a-second figure, with world_vs_chosen
//   and scale, the render scale the windscreen's load judgement left the world at.
//
// Run under scripts/with-xvfb.sh. KESTRUNE_BENCH_SMOKE shortens every stretch to a fraction of a
// second.
#include "../support/BenchHome.h"
#include "../support/RunBenchmarks.h"
#include "../support/SmokeRun.h"

#include "EngineFixture.h"
#include "PaintsCounted.h"
#include "ScopedVariable.h"
#include "ServerInput.h"
#include "ThreadClock.h"
#include "processor/Editions.h"
#include "processor/SettingsStore.h"

#include "editions/b/QuorEditor.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"
#include "faceplate/AmpEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>

namespace juce
{
// The framework's own step of its Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;
using kestrune::bench::ThreadTimes;

// What one child measured, sent back through a pipe.
struct Figures
{
    bool valid = false;
    double seconds = 0.0; // the measured stretch of real time
    double total = 0.0;   // CPU seconds of all threads
    double message = 0.0, gl = 0.0, world = 0.0, llvmpipe = 0.0, other = 0.0;
    double hostFrames = 0.0, facePaints = 0.0; // over the stretch
    double worldFps = 0.0;                     // the windscreen's once-a-second figure, averaged
    double scale = 0.0;                        // the world's render scale at the stretch's end
};

struct Stretch
{
    double settle, seconds;
};

Stretch stretch()
{
    return kestrune::bench::smokeRun() ? Stretch { 0.3, 0.3 } : Stretch { 4.0, 6.0 };
}

// A child's side of a measurement beside another child: once settled it says so through `ready`
// and reads from `go` when the stretch starts (on the steady clock, which the processes of one
// machine share). Both -1 in a child that measures alone.
struct Cue
{
    int ready = -1, go = -1;
};
Cue cue;

// The message loop as an application runs it, asleep while nothing is posted, until `until`.
void runLoopUntil (Clock::time_point until)
{
    std::atomic<bool> due { false };
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (until - Clock::now()).count();
    juce::Timer::callAfterDelay (static_cast<int> (std::max<long long> (ms, 1)), [&due] { due = true; });
    while (! due.load())
        juce::dispatchNextMessageOnSystemQueue (false);
}

Clock::time_point after (double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
}

double cpuSeconds (std::int64_t ns)
{
    return 1e-9 * static_cast<double> (ns);
}

// The process's CPU time, all its threads, those that ended too.
double processSeconds()
{
    timespec now {};
    ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}

// Sorts what each thread used into the groups of Figures; what no living thread accounts for (a
// thread that ended meanwhile) is the other threads'.
void addThreads (Figures& f, const ThreadTimes& used)
{
    const pid_t main = ::getpid();
    double named = 0.0;
    for (const auto& [tid, time] : used)
    {
        const double s = cpuSeconds (time.cpuNanoseconds);
        named += s;
        if (tid == main)
            f.message += s;
        else if (time.name == "OpenGL Renderer")
            f.gl += s;
        else if (time.name == "World renderer")
            f.world += s;
        else if (time.name.rfind ("llvmpipe", 0) == 0)
            f.llvmpipe += s;
        else
            f.other += s;
    }
    f.other += std::max (f.total - named, 0.0);
}

// A console editor that counts its context's frames and those that painted components.
template <typename Editor>
class Counted : public Editor
{
public:
    using Editor::Editor;
    // The context stops calling the count before this class is gone.
    ~Counted() override { this->glContext.detach(); }

    void renderOpenGL() override
    {
        Editor::renderOpenGL();
        frames.fetch_add (1);
    }
    void paintOverChildren (juce::Graphics& g) override
    {
        Editor::paintOverChildren (g);
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            paints.fetch_add (1);
    }

    std::atomic<int> frames { 0 }, paints { 0 };
};

// The windscreen's frames a second, read once a second (message thread).
class RateSampler : private juce::Timer
{
public:
    explicit RateSampler (const kestruneamp::tallowby::Windscreen& glassToRead) : glass (glassToRead) { startTimer (1000); }
    ~RateSampler() override { stopTimer(); }

    double mean() const { return count > 0 ? sum / count : 0.0; }

private:
    void timerCallback() override
    {
        sum += glass.status().framesPerSecond;
        ++count;
    }

    const kestruneamp::tallowby::Windscreen& glass;
    double sum = 0.0;
    int count = 0;
};

// At the screen's top left, the pointer away from it in the screen's far corner (a control under
// the pointer glows, as a hover makes it).
void show (juce::Component& editor)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        if (kestrune::testing::ServerInput input; input.ready())
            input.move (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
    editor.addToDesktop (0);
    editor.setTopLeftPosition (0, 0);
    editor.setVisible (true);
}

// Says this child has settled and runs the message loop until the parent gives the stretch's start.
Clock::time_point startGiven()
{
    const char settled = 1;
    if (::write (cue.ready, &settled, 1) != 1)
        return Clock::now();
    for (pollfd given { cue.go, POLLIN, 0 }; ::poll (&given, 1, 0) == 0;)
        runLoopUntil (after (0.02));
    Clock::rep start = 0;
    if (::read (cue.go, &start, sizeof (start)) != static_cast<ssize_t> (sizeof (start)))
        return Clock::now();
    return Clock::time_point (Clock::duration (start));
}

// Settles, then measures the stretch (beside another child when the cue says so); `frames` and `paints` read the editor's counters (0 for A's).
Figures measure (const std::function<int()>& frames, const std::function<int()>& paints,
                 const kestruneamp::tallowby::Windscreen* glass)
{
    const auto times = stretch();
    // The glass's first picture (the world's first frame, or the still) comes before the settling.
    if (glass != nullptr)
        for (const auto until = after (120.0); glass->status().width == 0 && Clock::now() < until;)
            runLoopUntil (after (0.05));
    runLoopUntil (after (times.settle));
    if (cue.ready >= 0)
        runLoopUntil (startGiven());
    Figures f;
    const int framesBefore = frames(), paintsBefore = paints();
    std::unique_ptr<RateSampler> rate;
    if (glass != nullptr)
        rate = std::make_unique<RateSampler> (*glass);
    const auto before = kestrune::bench::readThreadTimes();
    const double processBefore = processSeconds();
    const auto start = Clock::now();
    runLoopUntil (after (times.seconds));
    f.total = processSeconds() - processBefore;
    const auto used = kestrune::bench::usedBetween (before, kestrune::bench::readThreadTimes());
    f.seconds = std::chrono::duration<double> (Clock::now() - start).count();
    addThreads (f, used);
    f.hostFrames = frames() - framesBefore;
    f.facePaints = paints() - paintsBefore;
    f.worldFps = rate != nullptr ? rate->mean() : 0.0;
    f.scale = glass != nullptr ? glass->status().scale : 0.0;
    f.valid = true;
    return f;
}

using PaintsCountedA = kestrune::testing::PaintsCounted<kestruneamp::AmpEditor>;

// Edition A's record opening that editor, as the application opens its own: the processor knows
// it as its editor (and runs the tuner for it).
const kestruneamp::Product& countedEditionA()
{
    static const kestruneamp::Product product = [] {
        auto record = kestruneamp::editions::kestruneBass();
        record.createEditor = [] (kestruneamp::AmpProcessor& p) -> juce::AudioProcessorEditor* { return new PaintsCountedA (p); };
        return record;
    }();
    return product;
}

Figures editionA()
{
    const kestrune::bench::BenchHome home ("still-glass");
    const juce::ScopedJuceInitialiser_GUI framework;
    kestruneamp::AmpProcessor processor (countedEditionA());
    std::unique_ptr<PaintsCountedA> editor (dynamic_cast<PaintsCountedA*> (processor.createEditorIfNeeded()));
    if (editor == nullptr)
        return {};
    show (*editor);
    const auto f = measure ([] { return 0; }, [&] { return editor->paints; }, nullptr);
    editor.reset();
    return f;
}

std::string artOf (const char* edition)
{
    return juce::File (KESTRUNE_EDITION_ART).getChildFile (edition).getFullPathName().toStdString();
}

// Edition `Editor` over its own line-up and art, with the stored landscape and frame rate.
template <typename Editor>
Figures console (const kestruneamp::Product& product, const kestruneamp::channels::Lineup& lineup, const char* artVariable,
                 const char* artFolder, const char* landscape, int fps)
{
    const kestrune::bench::BenchHome home ("still-glass");
    const kestrune::testing::ScopedVariable art { artVariable, artOf (artFolder) };
    const juce::ScopedJuceInitialiser_GUI framework;
    kestrune::testing::ConsoleProcessor processor (product, kestrune::testing::channels::devicesFor (lineup),
                                                   kestrune::testing::ConsoleProcessor::Timer::running);
    auto& settings = wendmark::appkit::SettingsStore::forProduct (product);
    settings.set ("landscape", juce::String (landscape));
    settings.set ("landscape_fps", fps);
    auto editor = std::make_unique<Counted<Editor>> (*processor);
    // The consoles' opening size; the smoke run's screen is 640 × 480.
    const bool smoke = kestrune::bench::smokeRun();
    editor->setSize (smoke ? 624 : 1024, smoke ? 351 : 576);
    show (*editor);
    const auto f = measure ([&] { return editor->frames.load(); }, [&] { return editor->paints.load(); }, editor->windscreen.get());
    editor->glContext.detach();
    editor.reset();
    return f;
}

// Runs `body` in a child process and returns what it measured (invalid when it failed).
Figures inChild (const std::function<Figures()>& body)
{
    int ends[2];
    if (::pipe (ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (ends[0]);
        const auto f = body();
        [[maybe_unused]] const auto written = ::write (ends[1], &f, sizeof (f));
        std::_Exit (0);
    }
    ::close (ends[1]);
    Figures f;
    if (child < 0 || ::read (ends[0], &f, sizeof (f)) != static_cast<ssize_t> (sizeof (f)))
        f = {};
    ::close (ends[0]);
    int status = 0;
    if (child > 0)
        ::waitpid (child, &status, 0);
    return f;
}

// Runs `first` and `second` each in a child process, side by side: once both have settled, both
// measure the stretch from the same start. Either result is invalid when its child failed.
std::pair<Figures, Figures> besideEachOther (const std::function<Figures()>& first, const std::function<Figures()>& second)
{
    struct Child
    {
        pid_t pid = -1;
        int results = -1, go = -1; // the child's figures (after its settled byte), the start to it
        bool settled = false;
    };
    const auto start = [] (const std::function<Figures()>& body) {
        Child c;
        int up[2] { -1, -1 }, down[2] { -1, -1 };
        if (::pipe (up) == 0 && ::pipe (down) == 0)
            c.pid = ::fork();
        if (c.pid == 0)
        {
            ::close (up[0]);
            ::close (down[1]);
            cue = { up[1], down[0] };
            const auto f = body();
            [[maybe_unused]] const auto written = ::write (up[1], &f, sizeof (f));
            std::_Exit (0);
        }
        for (const int end : { up[1], down[0] })
            if (end >= 0)
                ::close (end);
        c.results = up[0];
        c.go = down[1];
        return c;
    };
    Child children[] { start (first), start (second) };
    for (auto& c : children)
    {
        char settled = 0;
        c.settled = c.pid > 0 && ::read (c.results, &settled, 1) == 1;
    }
    const Clock::rep at = (Clock::now() + std::chrono::milliseconds (200)).time_since_epoch().count();
    for (auto& c : children)
        if (c.go >= 0)
        {
            [[maybe_unused]] const auto written = ::write (c.go, &at, sizeof (at));
            ::close (c.go);
        }
    Figures figures[2];
    for (int i = 0; i < 2; ++i)
    {
        auto& c = children[i];
        if (c.settled && ::read (c.results, &figures[i], sizeof (Figures)) != static_cast<ssize_t> (sizeof (Figures)))
            figures[i] = {};
        if (c.results >= 0)
            ::close (c.results);
        if (int status = 0; c.pid > 0)
            ::waitpid (c.pid, &status, 0);
    }
    return { figures[0], figures[1] };
}

double percent (double cpu, const Figures& f)
{
    return 100.0 * cpu / std::max (f.seconds, 1e-9);
}

void report (benchmark::State& state, const Figures& a, const Figures& c)
{
    const double aPercent = percent (a.total, a), cPercent = percent (c.total, c);
    state.counters["a_percent"] = aPercent;
    state.counters["console_percent"] = cPercent;
    state.counters["ratio"] = cPercent / std::max (aPercent, 0.01);
    state.counters["a_vs_console"] = aPercent / std::max (cPercent, 0.01);
    state.counters["a_message_percent"] = percent (a.message, a);
    state.counters["a_paints_per_s"] = a.facePaints / std::max (a.seconds, 1e-9);
    state.counters["message_percent"] = percent (c.message, c);
    state.counters["gl_percent"] = percent (c.gl, c);
    state.counters["world_percent"] = percent (c.world, c);
    state.counters["llvmpipe_percent"] = percent (c.llvmpipe, c);
    state.counters["other_percent"] = percent (c.other, c);
    state.counters["host_fps"] = c.hostFrames / std::max (c.seconds, 1e-9);
    state.counters["face_paints_per_s"] = c.facePaints / std::max (c.seconds, 1e-9);
}

template <typename Editor, const kestruneamp::Product& (*product)(), const kestruneamp::channels::Lineup& (*lineup)()>
Figures runConsole (const char* artVariable, const char* artFolder, const char* landscape, int fps)
{
    return console<Editor> (product(), lineup(), artVariable, artFolder, landscape, fps);
}

struct Edition
{
    const char* name;
    const char* liveLandscape;
    Figures (*run) (const char* landscape, int fps);
};

const Edition editions[] {
    { "b", "world",
      [] (const char* l, int fps) {
          return runConsole<kestruneamp::quor::QuorEditor, kestrune::testing::quorProduct, kestruneamp::quor::lineup> (
              "QUOR_ART_DIR", "QuorvaleBass", l, fps);
      } },
    { "c", "sea",
      [] (const char* l, int fps) {
          return runConsole<kestruneamp::fathomel::FathomelEditor, kestrune::testing::fathomelProduct, kestruneamp::fathomel::lineup> (
              "FATHOMEL_ART_DIR", "MarluneBass", l, fps);
      } },
    { "d", "forest",
      [] (const char* l, int fps) {
          return runConsole<kestruneamp::cindral::CindralEditor, kestrune::testing::cindralProduct, kestruneamp::cindral::lineup> (
              "CINDRAL_ART_DIR", "CindralBass", l, fps);
      } },
};

void stillGlass (benchmark::State& state)
{
    const auto& edition = editions[state.range (0)];
    for (auto _ : state)
    {
        const auto [a, c] = besideEachOther (editionA, [&edition] { return edition.run ("still", 60); });
        if (! a.valid || ! c.valid)
        {
            state.SkipWithError ("an editor's process failed (run it under scripts/with-xvfb.sh)");
            return;
        }
        report (state, a, c);
    }
    state.SetLabel (edition.name);
}

void liveGlass (benchmark::State& state)
{
    const auto& edition = editions[state.range (0)];
    const int fps = static_cast<int> (state.range (1));
    for (auto _ : state)
    {
        const auto a = inChild (editionA);
        const auto c = inChild ([&edition, fps] { return edition.run (edition.liveLandscape, fps); });
        if (! a.valid || ! c.valid)
        {
            state.SkipWithError ("an editor's process failed (run it under scripts/with-xvfb.sh)");
            return;
        }
        report (state, a, c);
        state.counters["world_fps"] = c.worldFps;
        state.counters["world_vs_chosen"] = c.worldFps / fps;
        state.counters["scale"] = c.scale;
    }
    state.SetLabel (std::string (edition.name) + " " + edition.liveLandscape);
}
} // namespace

BENCHMARK (stillGlass)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (liveGlass)->ArgsProduct ({ { 0, 1, 2 }, { 60, 30 } })->Iterations (1)->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    // The worlds' shaders compiled once for every run, as the GL tests share them: a world's first
    // frame then comes in a second, not in the settling of the case.
    ::setenv ("MESA_SHADER_CACHE_DIR", KESTRUNE_SHADER_CACHE, 0);
    return kestrune::bench::runBenchmarks (argc, argv);
}
