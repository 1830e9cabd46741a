// A console edition's LV2 editor closed while its world is still in its first build, and the
// edition's last instance freed at once, as jalv quits and as Ardour removes a plug-in whose editor
// just closed: freeing the last instance shuts the binary's framework down, which joins the world's
// thread before it closes the display that thread's context lives on, and then the binary unloads.
#include "Lv2Instance.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The world's program links, as the plug-ins' GL entry points see them (the test program exports
// the glXGetProcAddress they load those through). The first link of a world's thread after the
// hold is armed waits until it is released, so that the world is held inside its first build; each
// later one waits until the last instance has been freed (or half a minute), so that a free that
// waited for the rest of the build would wait that long. The editor's own GL thread is left alone.
struct WorldBuildHold
{
    std::atomic<bool> armed { false }, entered { false }, released { false }, freed { false };
    std::atomic<int> laterLinks { 0 };
    std::atomic<pid_t> worldThread { 0 };
};
WorldBuildHold hold;
constexpr auto linkHoldBound = 30s;

bool onAWorldsThread()
{
    char name[16] = {};
    return pthread_getname_np (pthread_self(), name, sizeof (name)) == 0 && std::strcmp (name, "World renderer") == 0;
}

using LinkProgram = void (*) (GLuint);
using ProcAddress = void (*(*) (const GLubyte*) )();

ProcAddress realProcAddress()
{
    static const auto real = reinterpret_cast<ProcAddress> (::dlsym (::dlopen ("libGL.so.1", RTLD_NOW), "glXGetProcAddress"));
    return real;
}

LinkProgram realLink = nullptr;

void heldLink (GLuint program)
{
    if (onAWorldsThread())
    {
        if (hold.armed.exchange (false))
        {
            hold.worldThread = static_cast<pid_t> (::gettid());
            hold.entered = true;
            const auto deadline = Clock::now() + linkHoldBound;
            while (! hold.released && Clock::now() < deadline)
                std::this_thread::sleep_for (1ms);
        }
        else if (hold.released)
        {
            ++hold.laterLinks;
            const auto deadline = Clock::now() + linkHoldBound;
            while (! hold.freed && Clock::now() < deadline)
                std::this_thread::sleep_for (1ms);
        }
    }
    realLink (program);
}
} // namespace

extern "C" void (*glXGetProcAddress (const GLubyte* name))()
{
    const auto real = realProcAddress() (name);
    if (real == nullptr || std::strcmp (reinterpret_cast<const char*> (name), "glLinkProgram") != 0)
        return real;
    realLink = reinterpret_cast<LinkProgram> (real);
    return reinterpret_cast<void (*)()> (&heldLink);
}

// For each console edition, in a case of its own (the suite runs each case in a process of its own,
// where the thread sanitizer can name the frames of the one binary loaded: it reads the names of
// the binaries loaded when it first reports, never of one loaded after another was unloaded): the
// world is held in its first build at a program's link, the editor closes (which lets the world go)
// and the hold is released, as the link in progress ends; the world then starts no other link, so
// freeing the last instance returns without waiting for the rest of the build (which would hold it
// half a minute), and by then the world's thread has ended and the binary is gone.
class Lv2WorldFree : public ::testing::TestWithParam<const char*>
{
};

TEST_P (Lv2WorldFree, freeingTheLastInstanceWhileItsWorldBuildsWaitsOneStepAtMostAndUnloadsAfterTheThread)
{
    namespace testing = kestrune::testing;
    const testing::ScopedVariable quorArt ("QUOR_ART_DIR", KESTRUNE_EDITION_ART "/QuorvaleBass");
    const testing::ScopedVariable fathomelArt ("FATHOMEL_ART_DIR", KESTRUNE_EDITION_ART "/MarluneBass");
    const testing::ScopedVariable cindralArt ("CINDRAL_ART_DIR", KESTRUNE_EDITION_ART "/CindralBass");
    const char* const edition = GetParam();
    hold.entered = hold.released = hold.freed = false;
    hold.laterLinks = 0;
    hold.worldThread = 0;
    const auto bundle = testing::lv2Bundle (KESTRUNE_PLUGIN_DIR, edition);
    const auto binary = bundle + edition + ".so";
    const testing::Lv2World world ({ bundle });
    testing::UridMap urids;
    auto instance = std::make_unique<testing::Lv2Instance> (world.plugin (testing::lv2Uri (edition), testing::Lv2World::Binary::unloadedWithItsInstances),
                                                            urids);
    ASSERT_TRUE (instance->isValid());

    hold.armed = true;
    ASSERT_TRUE (instance->openEditor());
    const auto giveUp = Clock::now() + 60s;
    while (! hold.entered && Clock::now() < giveUp)
    {
        instance->run();
        instance->idle();
        std::this_thread::sleep_for (10ms);
    }
    hold.armed = false;
    ASSERT_TRUE (hold.entered) << "no world's build reached a program's link within 60 s";

    instance->closeEditor();
    const auto stop = Clock::now();
    hold.released = true;
    testing::freeOrGiveUp (std::move (instance));
    const auto freed = Clock::now() - stop;
    hold.freed = true;

    EXPECT_EQ (hold.laterLinks.load(), 0) << "the world let go linked another program";
    EXPECT_LT (freed, linkHoldBound / 2) << "the free returned " << std::chrono::duration_cast<std::chrono::milliseconds> (freed).count()
                                         << " ms after the world's step in progress ended: it waited for the rest of the build";
    EXPECT_FALSE (std::filesystem::exists ("/proc/self/task/" + std::to_string (hold.worldThread.load())))
        << "the world's thread still ran after its binary's last instance was freed";
    auto* stillLoaded = ::dlopen (binary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ (stillLoaded, nullptr) << binary << " was not unloaded";
    if (stillLoaded != nullptr)
        ::dlclose (stillLoaded);
}

INSTANTIATE_TEST_SUITE_P (Consoles, Lv2WorldFree, ::testing::Values ("QuorvaleBass", "MarluneBass", "CindralBass"),
                          [] (const auto& info) { return std::string (info.param); });
