// What a player waits for at the glass of the console editions B, C and D, each in a window of the
// consoles' opening size (1024 × 576) on the GL at hand (Mesa's llvmpipe under a virtual screen),
// with its world live behind the glass and the X server's own pointer and keys:
// - the first start, in a fresh home with Mesa's shader cache off (every shader compiled, as on a
//   first start): from showing the window to the end of the face's first paint (first_paint_s), to
//   a digit key handled (first_key_s, the key pressed 150 to 400 ms after that paint) and to the
//   world's first frame (world_s); editor_s is the editor's construction before the window;
// - with every core of the machine busy (a spinning thread per core): right clicks on the bare
//   glass until its window menu is shown (menu_p50_ms, menu_p95_ms, menu_max_ms, and
//   menus_within_250ms of menu_clicks), digit keys until the console handled them (key_p50_ms,
//   key_p95_ms) and until the face painted after them (key_paint_p95_ms), and the world's frames a
//   second meanwhile (world_fps, the mean of the windscreen's once-a-second figure);
// - frames_holding_lock: how many of the context's frames held the message thread meanwhile, and
//   frame_lock_p95_ms and frame_lock_max_ms how long they held it (the editor's render and the
//   face's paint after it);
// - the reference of the same run: the same clicks on the same editor with its GL context
//   detached, the face painted by the software renderer (ref_menu_p95_ms), and menu_p95_vs_ref.
// KESTRUNE_BENCH_LANDSCAPE=1993 in the environment runs the cases on the software landscape (the
// stored "landscape" of each edition; its world_fps is then the landscape's frame rate).
#include "../support/RunBenchmarks.h"
#include "../support/SmokeRun.h"

#include "EngineFixture.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "ScopedVariable.h"
#include "ServerInput.h"
#include "processor/SettingsStore.h"

#include "editions/b/QuorEditor.h"
#include "editions/c/FathomelEditor.h"
#include "editions/d/CindralEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using kestrune::testing::runMessagesUntil;

double secondsOf (Clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

double nowSeconds()
{
    return secondsOf (Clock::now().time_since_epoch());
}

constexpr unsigned long keyOne = 0x31, keyTwo = 0x32; // the X key symbols of "1" and "2"
constexpr int eventWait = 20000;

// A home of the case's own: data, settings and caches in a fresh folder, removed afterwards.
struct CaseHome
{
    explicit CaseHome (const std::string& name)
        : root (std::filesystem::temp_directory_path() / (name + "-" + std::to_string (::getpid())))
    {
        std::filesystem::create_directories (root);
    }
    ~CaseHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    const std::filesystem::path root;
    kestrune::testing::ScopedVariable home { "HOME", root.string() };
    kestrune::testing::ScopedVariable data { "XDG_DATA_HOME", (root / "data").string() };
    kestrune::testing::ScopedVariable config { "XDG_CONFIG_HOME", (root / "config").string() };
    kestrune::testing::ScopedVariable cache { "XDG_CACHE_HOME", (root / "cache").string() };
};

// An editor that notes when the face's paint ended and when a key reached the console.
template <typename Editor>
class Probed : public Editor
{
public:
    using Editor::Editor;
    // The context stops calling the probes (its render and the face's paint) before this class is gone.
    ~Probed() override { this->glContext.detach(); }

    // Counts only the paints of the GL thread, which show: a software paint before the context
    // took the window over is hidden behind the context's black.
    void paintOverChildren (juce::Graphics& g) override
    {
        Editor::paintOverChildren (g);
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        lastPaintEnd = nowSeconds();
        paints.fetch_add (1);
        if (holdStart > 0.0)
            holdEnd = lastPaintEnd.load();
    }

    // The frames that hold the message thread, and how long each held it: from the render's start
    // to the end of the face's paint that follows it in the frame, or of the render alone.
    void renderOpenGL() override
    {
        const double start = nowSeconds();
        Editor::renderOpenGL();
        if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
            return;
        if (holdStart > 0.0 && measuring.load())
        {
            const std::lock_guard<std::mutex> guard (heldLock);
            held.push_back (1000.0 * (holdEnd - holdStart));
        }
        holdStart = start;
        holdEnd = nowSeconds();
    }

    std::vector<double> heldMilliseconds()
    {
        const std::lock_guard<std::mutex> guard (heldLock);
        return held;
    }

    std::atomic<bool> measuring { false };

    bool keyHook (const juce::KeyPress& key) override
    {
        lastKey = nowSeconds();
        keys.fetch_add (1);
        return Editor::keyHook (key);
    }

    std::atomic<double> lastPaintEnd { 0.0 }, lastKey { 0.0 };
    std::atomic<int> paints { 0 }, keys { 0 };

private:
    double holdStart = 0.0, holdEnd = 0.0; // GL thread
    std::mutex heldLock;
    std::vector<double> held; // guarded by heldLock
};

// One spinning thread per core for the life of the object.
class BusyCores
{
public:
    BusyCores()
    {
        const unsigned n = std::max (1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads.emplace_back ([this] {
                volatile double x = 1.0;
                while (! stop.load (std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyCores()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

// The windscreen's frames a second, read once a second (message thread).
class RateSampler : private juce::Timer
{
public:
    explicit RateSampler (kestruneamp::tallowby::Windscreen& glassToRead) : glass (glassToRead) { startTimer (1000); }
    ~RateSampler() override { stopTimer(); }

    double mean() const
    {
        if (rates.empty())
            return 0.0;
        double sum = 0.0;
        for (const auto rate : rates)
            sum += rate;
        return sum / static_cast<double> (rates.size());
    }

private:
    void timerCallback() override { rates.push_back (glass.status().framesPerSecond); }

    kestruneamp::tallowby::Windscreen& glass;
    std::vector<double> rates;
};

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return -1.0;
    std::sort (values.begin(), values.end());
    const auto at = static_cast<std::size_t> (std::min<double> (static_cast<double> (values.size() - 1), p * static_cast<double> (values.size() - 1) + 0.5));
    return values[at];
}

// A point of the face (design units) where a press lands on the glass itself: the first of a grid
// over the glass that the face's hit-testing gives to the windscreen.
std::optional<juce::Point<int>> bareGlass (kestruneamp::face::Console& console, kestruneamp::tallowby::Windscreen& glass)
{
    const auto area = glass.getBounds().reduced (20);
    for (int row = 0; row <= 20; ++row)
        for (int column = 0; column <= 20; ++column)
        {
            const juce::Point<int> p (area.getX() + area.getWidth() * column / 20, area.getY() + area.getHeight() * row / 20);
            if (console.face.getComponentAt (p) == &glass)
                return p;
        }
    return std::nullopt;
}

// A player on a thread of its own with a connection to the X server of its own, so that each
// press reaches the server at a moment of the player's, whatever the message thread is doing
// then (also waiting for the GL thread): every 150 to 400 ms the next press, once the answer to
// the previous one is in (or a wait's length has passed).
class Player
{
public:
    // Runs `press(i)` for i = 0 .. count - 1 on the player's thread; `answered()` tells (any thread)
    // how many presses have had their answer.
    Player (int count, std::function<void (kestrune::testing::ServerInput&, int)> pressToMake, std::function<int()> answeredSoFar)
        : press (std::move (pressToMake)), answered (std::move (answeredSoFar)), sent (static_cast<std::size_t> (count))
    {
        thread = std::thread ([this, count] {
            kestrune::testing::ServerInput input;
            juce::Random random (17);
            for (int i = 0; i < count && ! stop.load(); ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (150 + random.nextInt (250)));
                sent[static_cast<std::size_t> (i)] = nowSeconds();
                press (input, i);
                const auto deadline = Clock::now() + std::chrono::milliseconds (eventWait);
                while (answered() <= i && Clock::now() < deadline && ! stop.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            done = true;
        });
    }
    ~Player()
    {
        stop = true;
        thread.join();
    }

    // Runs the message loop until the player is done.
    void play() const
    {
        runMessagesUntil ([this] { return done.load(); }, eventWait * static_cast<int> (sent.size() + 1));
    }

    double sentAt (int i) const { return sent[static_cast<std::size_t> (i)].load(); }

private:
    std::function<void (kestrune::testing::ServerInput&, int)> press;
    std::function<int()> answered;
    std::vector<std::atomic<double>> sent;
    std::atomic<bool> stop { false }, done { false };
    std::thread thread;
};

// Milliseconds from each right click on the bare glass to its menu (a missing menu counts as the
// wait's whole length).
template <typename Editor>
std::vector<double> menuLatencies (Probed<Editor>& editor, int clicks)
{
    kestrune::testing::MenuCatcher catcher;
    const auto point = bareGlass (editor, *editor.windscreen);
    if (! point)
        return {};
    const auto screen = editor.face.localPointToGlobal (*point);
    std::vector<double> arrived;
    std::atomic<int> seen { 0 };
    // The catcher is read on the message thread, right after each message (the click's among them).
    Player player (
        clicks, [screen] (kestrune::testing::ServerInput& input, int) { input.click (screen, 3); }, [&seen] { return seen.load(); });
    runMessagesUntil (
        [&] {
            while (catcher.shown.size() > arrived.size())
            {
                arrived.push_back (nowSeconds());
                seen = static_cast<int> (arrived.size());
            }
            return seen.load() >= clicks;
        },
        eventWait * (clicks + 1));
    player.play();
    std::vector<double> ms;
    for (int i = 0; i < clicks; ++i)
        ms.push_back (i < static_cast<int> (arrived.size()) ? 1000.0 * (arrived[static_cast<std::size_t> (i)] - player.sentAt (i)) : eventWait);
    return ms;
}

struct KeyFigures
{
    std::vector<double> handled, painted;
};

// Digit keys 2 and 1 in turn: milliseconds until the console handled each and until the face's
// next paint after it ended.
template <typename Editor>
KeyFigures keyLatencies (Probed<Editor>& editor, int presses)
{
    std::vector<double> handledAt;
    std::atomic<int> seen { 0 };
    int keysBefore = editor.keys.load();
    Player player (
        presses, [] (kestrune::testing::ServerInput& input, int i) { input.press (i % 2 == 0 ? keyTwo : keyOne); },
        [&seen] { return seen.load(); });
    KeyFigures figures;
    runMessagesUntil (
        [&] {
            if (editor.keys.load() > keysBefore)
            {
                keysBefore = editor.keys.load();
                handledAt.push_back (editor.lastKey.load());
            }
            // A key is answered once the face painted after it.
            if (handledAt.size() > static_cast<std::size_t> (seen.load()) && editor.lastPaintEnd.load() > handledAt.back())
            {
                figures.painted.push_back (1000.0 * (editor.lastPaintEnd.load() - player.sentAt (seen.load())));
                figures.handled.push_back (1000.0 * (handledAt.back() - player.sentAt (seen.load())));
                ++seen;
            }
            return seen.load() >= presses;
        },
        eventWait * (presses + 1));
    player.play();
    return figures;
}

template <typename Editor>
void showAtTopLeft (Editor& editor, int width, int height)
{
    editor.setSize (width, height);
    editor.addToDesktop (0);
    editor.setTopLeftPosition (0, 0);
    editor.setVisible (true);
}

// The case of one edition: `open` makes the probed editor over the rig's processor.
template <typename Editor, typename Rig>
void glassCase (benchmark::State& state, const char* name)
{
    const bool smoke = kestrune::bench::smokeRun();
    const int width = smoke ? 624 : 1024, height = smoke ? 351 : 576;
    const int clicks = smoke ? 2 : 20, presses = smoke ? 2 : 12;
    for (auto _ : state)
    {
        const CaseHome home (std::string ("console-glass-") + name);
        const juce::ScopedJuceInitialiser_GUI framework;
        kestrune::testing::ServerInput input;
        if (! input.ready())
        {
            state.SkipWithError ("needs an X server with its test extension (run it under scripts/with-xvfb.sh)");
            return;
        }
        Rig rig;
        if (const char* landscape = std::getenv ("KESTRUNE_BENCH_LANDSCAPE"))
            wendmark::appkit::SettingsStore::forProduct (rig.processor->getProduct()).set ("landscape", juce::String (landscape));

        // The first start.
        const auto built = Clock::now();
        auto editor = std::make_unique<Probed<Editor>> (*rig.processor);
        const double editorSeconds = secondsOf (Clock::now() - built);
        const double shownAt = nowSeconds();
        showAtTopLeft (*editor, width, height);
        input.focus (editor->getPeer()->getNativeHandle());
        runMessagesUntil ([&] { return editor->paints.load() > 0; }, 60000);
        const double firstPaint = editor->paints.load() > 0 ? editor->lastPaintEnd.load() - shownAt : -1.0;
        double firstKey = -1.0;
        {
            const int before = editor->keys.load();
            const Player player (
                1, [] (kestrune::testing::ServerInput& keys, int) { keys.press (keyOne); }, [&] { return editor->keys.load() > before ? 1 : 0; });
            player.play();
            if (editor->keys.load() > before)
                firstKey = editor->lastKey.load() - shownAt;
        }
        // The world's first frame gives the scene's frame its size.
        const auto worldDrawn = [&] { return editor->windscreen->status().width > 0; };
        runMessagesUntil (worldDrawn, 120000);
        const double worldSeconds = worldDrawn() ? nowSeconds() - shownAt : -1.0;

        // Every core busy.
        std::vector<double> menus;
        KeyFigures keys;
        double fps = 0.0;
        {
            const BusyCores busy;
            kestrune::testing::pumpMessages (smoke ? 200 : 2500); // the load judgement settles in
            editor->measuring = true;
            const RateSampler rate (*editor->windscreen);
            menus = menuLatencies (*editor, clicks);
            keys = keyLatencies (*editor, presses);
            fps = rate.mean();

            editor->measuring = false;
            const auto held = editor->heldMilliseconds();
            state.counters["frames_holding_lock"] = static_cast<double> (held.size());
            state.counters["frame_lock_p95_ms"] = held.empty() ? 0.0 : percentile (held, 0.95);
            state.counters["frame_lock_max_ms"] = held.empty() ? 0.0 : percentile (held, 1.0);

            // The reference: the face without the GPU.
            editor->glContext.detach();
            editor->repaint();
            const auto reference = menuLatencies (*editor, clicks);
            state.counters["ref_menu_p95_ms"] = percentile (reference, 0.95);
            state.counters["menu_p95_vs_ref"] = percentile (menus, 0.95) / std::max (percentile (reference, 0.95), 0.001);
        }
        editor.reset();
        kestrune::testing::pumpMessages (400); // the closed console's delayed calls find it gone

        state.counters["editor_s"] = editorSeconds;
        state.counters["first_paint_s"] = firstPaint;
        state.counters["first_key_s"] = firstKey;
        state.counters["world_s"] = worldSeconds;
        state.counters["menu_clicks"] = static_cast<double> (menus.size());
        state.counters["menus_within_250ms"] = static_cast<double> (std::count_if (menus.begin(), menus.end(), [] (double ms) { return ms <= 250.0; }));
        state.counters["menu_p50_ms"] = percentile (menus, 0.5);
        state.counters["menu_p95_ms"] = percentile (menus, 0.95);
        state.counters["menu_max_ms"] = percentile (menus, 1.0);
        state.counters["key_p50_ms"] = percentile (keys.handled, 0.5);
        state.counters["key_p95_ms"] = percentile (keys.handled, 0.95);
        state.counters["key_paint_p95_ms"] = percentile (keys.painted, 0.95);
        state.counters["world_fps"] = fps;
    }
}

std::string artOf (const char* edition)
{
    return juce::File (KESTRUNE_EDITION_ART).getChildFile (edition).getFullPathName().toStdString();
}

struct QuorRig
{
    kestrune::testing::ScopedVariable art { "QUOR_ART_DIR", artOf ("QuorvaleBass") };
    kestrune::testing::ConsoleProcessor processor { kestrune::testing::quorProduct(),
                                                    kestrune::testing::channels::devicesFor (kestruneamp::quor::lineup()) };
};

struct FathomelRig
{
    kestrune::testing::ScopedVariable art { "FATHOMEL_ART_DIR", artOf ("MarluneBass") };
    kestrune::testing::ConsoleProcessor processor { kestrune::testing::fathomelProduct(),
                                                    kestrune::testing::channels::devicesFor (kestruneamp::fathomel::lineup()) };
};

struct CindralRig
{
    kestrune::testing::ScopedVariable art { "CINDRAL_ART_DIR", artOf ("CindralBass") };
    kestrune::testing::ConsoleProcessor processor { kestrune::testing::cindralProduct(),
                                                    kestrune::testing::channels::devicesFor (kestruneamp::cindral::lineup()) };
};

void quorGlass (benchmark::State& state)
{
    glassCase<kestruneamp::quor::QuorEditor, QuorRig> (state, "b");
}

void fathomelGlass (benchmark::State& state)
{
    glassCase<kestruneamp::fathomel::FathomelEditor, FathomelRig> (state, "c");
}

void cindralGlass (benchmark::State& state)
{
    glassCase<kestruneamp::cindral::CindralEditor, CindralRig> (state, "d");
}
} // namespace

BENCHMARK (quorGlass)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (fathomelGlass)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (cindralGlass)->Iterations (1)->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    // Every shader is compiled, as on a first start with an empty cache.
    ::setenv ("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return kestrune::bench::runBenchmarks (argc, argv);
}
