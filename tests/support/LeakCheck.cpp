// What the address sanitizer's leak check and the thread sanitizer leave out in the test programs
// that use the framework: leaks and races of third-party code, which would hide ours. Compiled in
// every build; it does something only under a sanitizer.
#include "LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_LEAK_CHECK 1
#endif
#endif

#if defined(KESTRUNE_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <string>
#include <vector>

// The framework's OpenGL context on Linux asks for its window's visual (glXGetVisualFromFBConfig)
// when it attaches and never frees the answer: one visual record per context, which the X
// library's XGetVisualInfo allocates inside that call. The stack of the record names no
// glXGetVisualFromFBConfig: the GL libraries keep no frame pointers, and their frames have no
// symbol of that name either way, so the stack runs from XGetVisualInfo to the framework's code.
// The framework's LV2 host (lilv, inside the framework) keeps a few of its world's strings and its
// plug-in class list beyond the end of the world. Each line names the third-party code that makes
// the allocation, never a caller of ours or the framework's: a name matches any frame of a leak's
// stack, and a leak of ours made inside a framework callback has the framework's frames beneath it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\n"
           "leak:lilv_world_set_option\n"
           "leak:lilv_plugin_class_new\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
#define KESTRUNE_RACE_CHECK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRUNE_RACE_CHECK 1
#endif
#endif

#if defined(KESTRUNE_RACE_CHECK)
// Under the thread sanitizer. Each line names third-party code only: "race:" a module, matched
// against every frame of a report, "race_top:" a function, matched against the frame that made one
// of its two accesses, so a race of ours is never left out for the framework's frames beneath or
// above it (a GL job's lambda, and what its destruction releases, run under the framework's frames).
// - Mesa's software driver (swrast_dri.so) is not instrumented and orders its rasteriser threads
//   with atomics and futexes of its own, so the sanitizer sees its fences' locks destroyed "racing"
//   with their last use on those threads. What happens inside the driver it cannot judge.
// - Each of the framework's GL contexts loads the GL entry points into the framework's one table
//   (juce::gl::loadFunctions, when its thread starts), which a world's thread reads from while
//   another editor's context starts. Every entry point is glXGetProcAddress's answer, which GLX
//   makes independent of the context and which stays the same while the GL library is loaded (a
//   world runs inside a binary that keeps it loaded), and a world starts only after its editor's
//   context has loaded them: the rewrite stores the value already there, one aligned pointer each.
// - The framework's GL context reads the length of its job queue without the queue's lock when it
//   stops (OpenGLContext::CachedImage::stop), while its thread takes the last jobs off.
// - The framework's LV2 editor makes the host's idle thread the message thread again at each idle
//   call (the same thread each time), while the framework's GL thread asks whether it holds the
//   message thread's lock.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n"
           "race_top:juce::gl::loadFunctions\n"
           "race_top:juce::ArrayBase<juce::OpenGLContext::AsyncWorker\n"
           "race_top:juce::MessageManager::currentThreadHasLockedMessageManager\n";
}
#endif

namespace kestrune::testing
{
bool leakCheckRuns()
{
#if defined(KESTRUNE_LEAK_CHECK)
    return true;
#else
    return false;
#endif
}

void endWithTheLeakCheck()
{
#if defined(KESTRUNE_LEAK_CHECK)
    // The sanitizer's own check at exit leaves the exit status alone under halt_on_error=0 (it
    // reports and recovers); this one ends the process with the sanitizer's exit code whenever it
    // reports, and the check at exit does not run again.
    std::fflush (stdout);
    std::fflush (stderr);
    __lsan_do_leak_check();
#endif
}

void keepGlDriversForTheLeakCheck()
{
#if defined(KESTRUNE_LEAK_CHECK)
    // Mesa's driver (swrast_dri.so) is unloaded when the framework closes its display, and what
    // only the driver's own data pointed to then looks leaked, with a stack in a module that is no
    // longer there. Kept loaded, its data is still seen.
    std::vector<std::string> drivers;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find ("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*> (found)->push_back (name);
            return 0;
        },
        &drivers);
    for (const auto& driver : drivers)
        dlopen (driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
} // namespace kestrune::testing
