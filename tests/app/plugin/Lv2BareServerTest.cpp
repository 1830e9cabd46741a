// The console editions' LV2 editors in a host on an X server without a window manager, where none
// of the window manager's atoms exists (this program's screen is left bare): the plug-ins' own
// display connections raise no X error, so the host's error handler, which hears of every error of
// the process (a GTK host's ends the program on one outside its traps), hears of none while the
// editors open, show and close and the binaries shut their framework down.
#include "Lv2Instance.h"
#include "ScopedVariable.h"
#include "WorldContexts.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the host was doing when an error reached its handler.
enum class Stage
{
    opening,
    showing,
    closing,
    freeing
};

const char* nameOf (Stage stage)
{
    switch (stage)
    {
        case Stage::opening: return "while the editors opened";
        case Stage::showing: return "while the editors showed";
        case Stage::closing: return "while the editors closed";
        case Stage::freeing: return "while the instances were freed";
    }
    return "";
}

struct ReceivedError
{
    Stage stage;
    bool onTheHostsConnection;
    int code, request;
    unsigned long resource;
};

std::atomic<Display*> hostDisplay { nullptr };
std::atomic<Stage> stage { Stage::opening };
std::mutex receivedMutex;
std::vector<ReceivedError> received;

// The host's handler, for every connection of the process. Any thread.
int hostHandler (Display* display, XErrorEvent* error)
{
    const std::scoped_lock lock (receivedMutex);
    received.push_back ({ stage.load(), display == hostDisplay.load(), error->error_code, error->request_code, error->resourceid });
    return 0;
}

std::string describe (const std::vector<ReceivedError>& errors)
{
    std::ostringstream text;
    for (const auto& error : errors)
        text << "\n  error " << error.code << " of request " << error.request << " naming " << error.resource << " on "
             << (error.onTheHostsConnection ? "the host's connection " : "a plug-in's connection ") << nameOf (error.stage);
    return text.str();
}
} // namespace

// B's, C's and D's editors open together, as a restored session opens them, show until each world
// behind the glass runs, and close; then their instances go, and with the last of each binary its
// framework and its display connection. Without a window manager the framework's table of atoms
// held atom 0 for WM_PROTOCOLS and WM_STATE, and each of its windows and each of its isShowing()
// calls gave the host a BadAtom.
TEST (Lv2BareServer, theHostsErrorHandlerHearsOfNoErrorWhileConsoleEditorsOpenShowAndClose)
{
    namespace testing = kestrune::testing;
    const testing::ScopedVariable quorArt ("QUOR_ART_DIR", KESTRUNE_EDITION_ART "/QuorvaleBass");
    const testing::ScopedVariable fathomelArt ("FATHOMEL_ART_DIR", KESTRUNE_EDITION_ART "/MarluneBass");
    const testing::ScopedVariable cindralArt ("CINDRAL_ART_DIR", KESTRUNE_EDITION_ART "/CindralBass");
    XInitThreads();
    XSetErrorHandler (hostHandler);
    hostDisplay = XOpenDisplay (nullptr);
    ASSERT_NE (hostDisplay.load(), nullptr);
    for (const char* atom : { "WM_PROTOCOLS", "WM_STATE" })
        ASSERT_EQ (XInternAtom (hostDisplay, atom, True), None) << "the screen already has " << atom << ", as a window manager's has";

    const std::vector<std::string> editions { "QuorvaleBass", "MarluneBass", "CindralBass" };
    std::vector<std::string> bundles;
    for (const auto& edition : editions)
        bundles.push_back (testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, edition));
    const testing::Lv2World world (bundles);
    testing::UridMap urids;
    std::vector<std::unique_ptr<testing::Lv2Instance>> instances;
    for (const auto& edition : editions)
    {
        instances.push_back (std::make_unique<testing::Lv2Instance> (world.plugin (testing::lv2Uri (edition)), urids));
        ASSERT_TRUE (instances.back()->isValid()) << edition;
    }
    const auto idleUntil = [&] (const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! condition() && std::chrono::steady_clock::now() < end)
        {
            for (auto& instance : instances)
            {
                instance->run();
                instance->idle();
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return condition();
    };
    const auto rounds = [] (int count) { return [count, round = 0]() mutable { return ++round > count; }; };

    for (std::size_t i = 0; i < instances.size(); ++i)
        ASSERT_TRUE (instances[i]->openEditor()) << editions[i];
    stage = Stage::showing;
    EXPECT_TRUE (idleUntil ([&] { return testing::worldsOpened() == editions.size(); })) << "worlds that made their contexts current: " << testing::worldsOpened();
    idleUntil (rounds (20));

    stage = Stage::closing;
    for (auto& instance : instances)
    {
        instance->closeEditor();
        idleUntil (rounds (10));
    }
    stage = Stage::freeing;
    instances.clear();
    XSync (hostDisplay, False);

    const std::scoped_lock lock (receivedMutex);
    EXPECT_TRUE (received.empty()) << received.size() << " X errors reached the host's handler:" << describe (received);
    XCloseDisplay (hostDisplay);
}
