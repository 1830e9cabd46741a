// Two console editions' LV2 editors open at once in one host, as a restored session opens them:
// each edition's binary brings its own framework, display connection and world behind the glass,
// and the host's X error handling stays the host's throughout.
#include "Lv2Instance.h"
#include "ScopedVariable.h"
#include "WorldContexts.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <thread>

namespace
{
// The host's own connection and what its error handler received there: the errors of the windows
// that do not exist, which the host asks to map.
std::atomic<Display*> hostDisplay { nullptr };
std::atomic<int> hostErrors { 0 };

int hostHandler (Display* display, XErrorEvent* error)
{
    if (display == hostDisplay.load() && error->error_code == BadWindow)
        ++hostErrors;
    return 0;
}

// One error on the host's connection, waited for. The host's thread that uses the connection.
void provokeHostError (Window missing)
{
    XMapWindow (hostDisplay, missing);
    XSync (hostDisplay, False);
}

// The host's handler of a lost connection (a GTK host's ends the program); no connection is lost
// here, so it only has to stay the one installed.
int hostIoHandler (Display*)
{
    return 0;
}

// The host's handlers are the ones installed.
void expectTheHostsHandlers (const char* when)
{
    EXPECT_EQ (XSetErrorHandler (hostHandler), &hostHandler) << "another error handler than the host's is installed " << when;
    EXPECT_EQ (XSetIOErrorHandler (hostIoHandler), &hostIoHandler) << "another I/O error handler than the host's is installed " << when;
}

// One more error of the host's reaches its handler.
void expectTheHostsNextError (Window missing, const char* when)
{
    const int before = hostErrors;
    provokeHostError (missing);
    EXPECT_EQ (hostErrors.load(), before + 1) << "the host's error " << when;
}

// A thread of the host's that provokes one error after the other on the host's connection until
// it is stopped.
class ErrorsOfTheHost
{
public:
    explicit ErrorsOfTheHost (Window missing)
        : thread ([this, missing] {
              for (; running; ++provoked)
                  provokeHostError (missing);
          })
    {
    }
    ~ErrorsOfTheHost() { stop(); }
    ErrorsOfTheHost (const ErrorsOfTheHost&) = delete;
    ErrorsOfTheHost& operator= (const ErrorsOfTheHost&) = delete;

    // How many it provoked.
    int stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        return provoked;
    }

private:
    std::atomic<bool> running { true };
    int provoked = 0;
    std::thread thread;
};
} // namespace

// While both worlds open their contexts and one closes, a thread of the host's provokes errors on
// the host's connection without pause; each one reaches the host's handler (none is taken for a
// world's, nor makes a world give up its context). Once one edition's editor is closed and its
// binary unloaded, an error of the host's still reaches the host's handler, and the host's error
// and I/O error handlers are still the ones installed: a handler that a world had left installed
// would be gone with its binary; so too once the second editor closed and its instance was freed.
// The shader cache is off, as on a host's first run: the worlds' builds then take seconds of
// compiles, through which both editors open and close.
TEST (Lv2HostXErrors, reachTheHostsHandlerWhileTwoEditionsOpenTheirWorldsAndAfterOneIsUnloaded)
{
    namespace testing = kestrune::testing;
    const testing::ScopedVariable quorArt ("QUOR_ART_DIR", KESTRUNE_EDITION_ART "/QuorvaleBass");
    const testing::ScopedVariable fathomelArt ("FATHOMEL_ART_DIR", KESTRUNE_EDITION_ART "/MarluneBass");
    const testing::ScopedVariable coldShaders ("MESA_SHADER_CACHE_DISABLE", "true");
    XInitThreads();
    XSetErrorHandler (hostHandler);
    XSetIOErrorHandler (hostIoHandler);
    hostDisplay = XOpenDisplay (nullptr);
    ASSERT_NE (hostDisplay.load(), nullptr);
    const Window missing = XCreateSimpleWindow (hostDisplay, DefaultRootWindow (hostDisplay.load()), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (hostDisplay, missing);

    const auto unloaded = testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, "QuorvaleBass") + "QuorvaleBass.so";
    const testing::Lv2World world (
        { testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, "QuorvaleBass"), testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, "MarluneBass") });
    testing::UridMap urids;
    auto first = std::make_unique<testing::Lv2Instance> (
        world.plugin (testing::lv2Uri ("QuorvaleBass"), testing::Lv2World::Binary::unloadedWithItsInstances), urids);
    auto second = std::make_unique<testing::Lv2Instance> (world.plugin (testing::lv2Uri ("MarluneBass")), urids);
    ASSERT_TRUE (first->isValid());
    ASSERT_TRUE (second->isValid());

    ErrorsOfTheHost errors (missing);
    const auto idleUntil = [&] (const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! condition() && std::chrono::steady_clock::now() < end)
        {
            for (auto* instance : { first.get(), second.get() })
                if (instance != nullptr)
                {
                    instance->run();
                    instance->idle();
                }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return condition();
    };

    ASSERT_TRUE (first->openEditor());
    ASSERT_TRUE (second->openEditor());
    EXPECT_TRUE (idleUntil ([] { return testing::worldsOpened() == 2; })) << "worlds that made their contexts current: " << testing::worldsOpened();
    first->closeEditor();
    testing::freeOrGiveUp (std::move (first));
    auto* stillLoaded = ::dlopen (unloaded.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ (stillLoaded, nullptr) << unloaded << " was not unloaded";
    if (stillLoaded != nullptr)
        ::dlclose (stillLoaded);
    idleUntil ([&, rounds = 0]() mutable { return ++rounds > 20; });

    const int provoked = errors.stop();
    EXPECT_GT (provoked, 0);
    EXPECT_EQ (hostErrors.load(), provoked) << "errors of the host's connection that its handler never received";
    expectTheHostsNextError (missing, "after one edition was unloaded");
    expectTheHostsHandlers ("after one edition was unloaded");

    second->closeEditor();
    expectTheHostsNextError (missing, "after the second editor closed");
    expectTheHostsHandlers ("after the second editor closed");
    testing::freeOrGiveUp (std::move (second));
    expectTheHostsNextError (missing, "after the second instance was freed");
    expectTheHostsHandlers ("after the second instance was freed");
    XCloseDisplay (hostDisplay);
}
